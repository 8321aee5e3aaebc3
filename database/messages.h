/*
 * Supplies the error sentences for failed record lookups, one constant per kind of record. A
 * catalog is given its sentence when it is constructed: TKivMonster passes SMonsterMissing to its
 * TTypedCatalog base, and TKivSkill passes SSkillMissing, so the text follows from the catalog and
 * not from the code that asks for an id. The sentences have no slot for an id or a name, so a
 * handler that wants to report which record was asked for has to add that itself.
 */
#pragma once

// The messages of a lookup that finds no record. They are kept together, in one table, so
// that a translation can replace them.
namespace tessel {

// Both the text and the pointer are constant, so a translation edits the literals and rebuilds;
// nothing can swap a message at run time. As inline constants they may be defined in several
// source files through this header without clashing at link time.
inline constexpr const char* SHeroMissing = "Event script referenced a hero that does not exist.";
inline constexpr const char* SJobMissing =
    "Event script referenced a job class that does not exist.";
inline constexpr const char* SSkillMissing = "Event script referenced a skill that does not exist.";
inline constexpr const char* SItemMissing = "Event script referenced an item that does not exist.";
inline constexpr const char* SMonsterMissing =
    "Event script referenced a monster that does not exist.";
inline constexpr const char* SMonGroupMissing =
    "Event script referenced a monster group that does not exist.";
inline constexpr const char* SGroundMissing =
    "Event script referenced terrain that does not exist.";
inline constexpr const char* SAttribMissing =
    "Event script referenced an attribute that does not exist.";
inline constexpr const char* SStatusMissing =
    "Event script referenced a condition that does not exist.";
inline constexpr const char* SAnimationMissing =
    "Event script referenced a battle animation that does not exist.";
inline constexpr const char* SChipSetMissing =
    "Event script referenced a tileset that does not exist.";
inline constexpr const char* SSwitchMissing =
    "Event script referenced a switch that does not exist.";
inline constexpr const char* SVariableMissing =
    "Event script referenced a variable that does not exist.";
inline constexpr const char* SCommonEventMissing =
    "Event script referenced a common event that does not exist.";
inline constexpr const char* SEventMissing =
    "Event script referenced an event that does not exist.";
inline constexpr const char* SEventPageMissing =
    "Event script referenced an event page that does not exist.";
inline constexpr const char* SBattleCommandMissing =
    "Event script referenced a battle command that does not exist.";
inline constexpr const char* SBattlePoseMissing =
    "Event script referenced a battle pose that does not exist.";
inline constexpr const char* SWeaponAnimationMissing =
    "Event script referenced a weapon animation that does not exist.";
inline constexpr const char* SMapMissing = "Event script referenced a map that does not exist.";

}  // namespace tessel
