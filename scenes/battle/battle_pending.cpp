// Placeholder bodies of the scene's operations whose own files have not landed yet. Whoever
// defines one of these in its own file deletes it here in the same commit.
#include "scenes/battle/battle_scene.h"

namespace tessel {}  // namespace tessel
