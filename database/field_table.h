#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "database/catalog.h"
#include "database/record_stream.h"

namespace tessel {

// A record class's chunks, declared once: id, name, field, kind, default and reset value.
// Loading, saving, Clear and the dump tool all read the same table, so a chunk id is
// written in exactly one place.
//
//   const TFieldTable<TKivSkill>& TKivSkill::Table() {
//     static const TFieldTable<TKivSkill> table{
//         FString(1, "Name", &TKivSkill::Name),
//         FInt(2, "Type", &TKivSkill::Type, 0),
//     };
//     return table;
//   }
template <class T>
class TFieldTable : public TFieldIndex {
 public:
  using TDefine = std::function<void(T&, TCatalogVarData&, bool loading)>;
  using TReset = std::function<void(T&)>;

  // How an entry's field is reached. The plain shapes keep their field and values as data,
  // so that loading and Clear reach them without a call through Define and Reset (which
  // stay set for any other reader).
  enum class TShape : uint8_t { Custom, Int, Byte, Double, String };

  struct TEntry {
    int32_t Id;
    const char* Name;
    TDefine Define;
    TReset Reset;  // empty when Clear resets the field by hand

    TShape Shape = TShape::Custom;
    int32_t T::*IntField = nullptr;
    uint8_t T::*ByteField = nullptr;
    double T::*DoubleField = nullptr;
    std::string T::*StringField = nullptr;
    int32_t DefaultInt = 0;
    int32_t ResetInt = 0;
    uint8_t DefaultByte = 0;
    uint8_t ResetByte = 0;
    bool OmitEmpty = false;
    double DefaultDouble = 0;
    double ResetDouble = 0;
    const char* ResetString = "";
  };

  TFieldTable(std::initializer_list<TEntry> entries) : TFieldTable(std::vector<TEntry>(entries)) {}
  // A table built from entries gathered in code (a base class's chunks and a subclass's).
  explicit TFieldTable(std::vector<TEntry> entries) : entries_(std::move(entries)) {
    std::sort(entries_.begin(), entries_.end(),
              [](const TEntry& a, const TEntry& b) { return a.Id < b.Id; });
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].Id < 1 || (i > 0 && entries_[i].Id == entries_[i - 1].Id))
        throw std::logic_error("chunk id " + std::to_string(entries_[i].Id) +
                               " declared twice or out of range");
      names_.push_back({entries_[i].Id, entries_[i].Name});
    }
    // Loading looks an entry up once per chunk: a slot per id makes that one load.
    if (!entries_.empty() && entries_.back().Id <= kMaxSlottedId) {
      slots_.assign(static_cast<size_t>(entries_.back().Id) + 1, -1);
      for (size_t i = 0; i < entries_.size(); ++i)
        slots_[static_cast<size_t>(entries_[i].Id)] = static_cast<int16_t>(i);
    }
  }

  void Define(T& record, int32_t id, TCatalogVarData& v, bool loading) const {
    if (const TEntry* e = Find(id)) DefineEntry(*e, record, v, loading);
  }

  // The entry of chunk `id`, or nullptr when the class does not declare it.
  const TEntry* Find(int32_t id) const {
    if (!slots_.empty()) {
      if (id >= 0 && static_cast<size_t>(id) < slots_.size() &&
          slots_[static_cast<size_t>(id)] >= 0)
        return &entries_[static_cast<size_t>(slots_[static_cast<size_t>(id)])];
      return nullptr;
    }
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const TEntry& e, int32_t key) { return e.Id < key; });
    return it != entries_.end() && it->Id == id ? &*it : nullptr;
  }

  // Out of line: one copy per record class rather than one in every constructor (inlined
  // there, the string case also draws false array-bounds warnings from the compiler).
  [[gnu::noinline]] void ResetAll(T& record) const {
    for (const TEntry& e : entries_) {
      switch (e.Shape) {
        case TShape::Int:
          record.*e.IntField = e.ResetInt;
          break;
        case TShape::Byte:
          record.*e.ByteField = e.ResetByte;
          break;
        case TShape::Double:
          record.*e.DoubleField = e.ResetDouble;
          break;
        case TShape::String:
          record.*e.StringField = e.ResetString;
          break;
        case TShape::Custom:
          if (e.Reset) e.Reset(record);
          break;
      }
    }
  }

  const std::vector<TEntry>& Entries() const { return entries_; }

 private:
  static void DefineEntry(const TEntry& e, T& record, TCatalogVarData& v, bool loading) {
    switch (e.Shape) {
      case TShape::Int:
        v.SetInteger(record.*e.IntField, e.DefaultInt);
        return;
      case TShape::Byte:
        v.SetByte(record.*e.ByteField, e.DefaultByte);
        return;
      case TShape::Double:
        v.SetDouble(record.*e.DoubleField, e.DefaultDouble);
        return;
      case TShape::String:
        v.SetString(record.*e.StringField, e.OmitEmpty);
        return;
      case TShape::Custom:
        e.Define(record, v, loading);
        return;
    }
  }

  static constexpr int32_t kMaxSlottedId = 4095;

  std::vector<TEntry> entries_;
  std::vector<int16_t> slots_;  // entry index by id, -1 for none; empty past kMaxSlottedId
};

// The entry builders. The reset value is the save default unless given apart.

template <class T>
typename TFieldTable<T>::TEntry FInt(int32_t id, const char* name, int32_t T::*field,
                                     int32_t defaultValue, int32_t resetValue) {
  typename TFieldTable<T>::TEntry e{
      id, name, [=](T& r, TCatalogVarData& v, bool) { v.SetInteger(r.*field, defaultValue); },
      [=](T& r) { r.*field = resetValue; }};
  e.Shape = TFieldTable<T>::TShape::Int;
  e.IntField = field;
  e.DefaultInt = defaultValue;
  e.ResetInt = resetValue;
  return e;
}

template <class T>
typename TFieldTable<T>::TEntry FInt(int32_t id, const char* name, int32_t T::*field,
                                     int32_t defaultValue) {
  return FInt(id, name, field, defaultValue, defaultValue);
}

// A boolean kept as a byte chunk (0 or 1 on disk).
template <class T>
typename TFieldTable<T>::TEntry FByte(int32_t id, const char* name, uint8_t T::*field,
                                      uint8_t defaultValue, uint8_t resetValue) {
  typename TFieldTable<T>::TEntry e{
      id, name, [=](T& r, TCatalogVarData& v, bool) { v.SetByte(r.*field, defaultValue); },
      [=](T& r) { r.*field = resetValue; }};
  e.Shape = TFieldTable<T>::TShape::Byte;
  e.ByteField = field;
  e.DefaultByte = defaultValue;
  e.ResetByte = resetValue;
  return e;
}

template <class T>
typename TFieldTable<T>::TEntry FByte(int32_t id, const char* name, uint8_t T::*field,
                                      uint8_t defaultValue) {
  return FByte(id, name, field, defaultValue, defaultValue);
}

template <class T>
typename TFieldTable<T>::TEntry FDouble(int32_t id, const char* name, double T::*field,
                                        double defaultValue, double resetValue) {
  typename TFieldTable<T>::TEntry e{
      id, name, [=](T& r, TCatalogVarData& v, bool) { v.SetDouble(r.*field, defaultValue); },
      [=](T& r) { r.*field = resetValue; }};
  e.Shape = TFieldTable<T>::TShape::Double;
  e.DoubleField = field;
  e.DefaultDouble = defaultValue;
  e.ResetDouble = resetValue;
  return e;
}

template <class T>
typename TFieldTable<T>::TEntry FDouble(int32_t id, const char* name, double T::*field,
                                        double defaultValue) {
  return FDouble(id, name, field, defaultValue, defaultValue);
}

// A string chunk; `omitEmpty` leaves an empty string out on save.
template <class T>
typename TFieldTable<T>::TEntry FString(int32_t id, const char* name, std::string T::*field,
                                        bool omitEmpty = true, const char* resetValue = "") {
  typename TFieldTable<T>::TEntry e{
      id, name, [=](T& r, TCatalogVarData& v, bool) { v.SetString(r.*field, omitEmpty); },
      [=](T& r) { r.*field = resetValue; }};
  e.Shape = TFieldTable<T>::TShape::String;
  e.StringField = field;
  e.OmitEmpty = omitEmpty;
  e.ResetString = resetValue;
  return e;
}

// A fixed block: any trivially copyable field (a std::array, a plain struct) of exactly
// its own size on disk. Reset gives `resetValue` (zero-initialised by default).
template <class T, class M>
typename TFieldTable<T>::TEntry FFixed(int32_t id, const char* name, M T::*field,
                                       M resetValue = M{}) {
  static_assert(std::is_trivially_copyable_v<M>);
  return {id, name,
          [=](T& r, TCatalogVarData& v, bool) {
            v.SetFixed(&(r.*field), static_cast<int32_t>(sizeof(M)));
          },
          [=](T& r) { r.*field = resetValue; }};
}

// A dynamic block whose saved byte size comes from the record (a count field times the
// element size). Reset empties the block.
template <class T>
typename TFieldTable<T>::TEntry FDynamic(int32_t id, const char* name,
                                         std::vector<uint8_t> T::*field,
                                         std::function<int32_t(const T&)> saveSize) {
  return {id, name, [=](T& r, TCatalogVarData& v, bool) { v.SetDynamic(r.*field, saveSize(r)); },
          [=](T& r) { (r.*field).clear(); }};
}

// A nested catalog or record owned by the record. Reset clears it.
template <class T, class M>
typename TFieldTable<T>::TEntry FNested(int32_t id, const char* name, M T::*field) {
  if constexpr (std::is_base_of_v<TCatalog, M>) {
    return {id, name, [=](T& r, TCatalogVarData& v, bool) { v.SetCatalog(r.*field); },
            [=](T& r) { (r.*field).Clear(); }};
  } else {
    static_assert(std::is_base_of_v<TCatalogBaseItem, M>);
    return {id, name, [=](T& r, TCatalogVarData& v, bool) { v.SetRecord(r.*field); },
            [=](T& r) { (r.*field).Clear(); }};
  }
}

// A chunk whose declaration depends on the record or on the direction; Clear resets it.
template <class T>
typename TFieldTable<T>::TEntry FCustom(int32_t id, const char* name,
                                        typename TFieldTable<T>::TDefine define) {
  return {id, name, std::move(define), {}};
}

// The base of a record class that keeps its chunks in a table: `T::Table()` returns it.
// DefineField and Fields come from the table, and Clear resets every field it names;
// a class with further state overrides Clear and calls TRecord::Clear first.
template <class T, class Base = TCatalogItem>
class TRecord : public Base {
 public:
  using Base::Base;

  // Loading reads the table directly (LoadChunks below), so a subclass that declared its
  // chunks otherwise would override LoadChunks as well.
  void DefineField(int32_t id, TCatalogVarData& v, bool loading) override {
    T::Table().Define(static_cast<T&>(*this), id, v, loading);
  }
  void Clear() override { T::Table().ResetAll(static_cast<T&>(*this)); }
  const TFieldIndex* Fields() const override { return &T::Table(); }

 protected:
  // The chunks read as the generic load reads them, but with the table looked up once and
  // the plain fields filled without a descriptor in between.
  void LoadChunks(TStream& stream) override {
    using TShape = typename TFieldTable<T>::TShape;
    const TFieldTable<T>& table = T::Table();
    T& record = static_cast<T&>(*this);
    for (;;) {
      const int32_t id = ReadVarInt(stream);
      if (id == 0) return;
      const int32_t length = ReadVarInt(stream);
      const int64_t start = stream.Position();
      if (const auto* e = table.Find(id)) {
        switch (e->Shape) {
          case TShape::Int:
            record.*e->IntField = ReadVarInt(stream);
            break;
          case TShape::Byte:
            if (length == 1) record.*e->ByteField = stream.ReadByte();
            break;
          case TShape::Double:
            if (length == 8) stream.ReadBuffer(&(record.*e->DoubleField), 8);
            break;
          case TShape::String:
            this->LoadString(stream, record.*e->StringField, length);
            break;
          case TShape::Custom: {
            TCatalogVarData v;
            e->Define(record, v, true);
            this->LoadPayload(stream, v, length);
            break;
          }
        }
      }
      // The length is unsigned on disk; read as 32 bits it may look negative.
      stream.SetPosition(start + static_cast<uint32_t>(length));
    }
  }
};

// Reads element `index` of a dynamic block of packed little-endian `E` values; outside
// the bytes actually held (a count that disagrees with the block, a negative index) it
// gives `fallback`.
template <class E>
E BlockAt(const std::vector<uint8_t>& block, int64_t index, E fallback = E{}) {
  if (index < 0 || static_cast<uint64_t>(index + 1) * sizeof(E) > block.size()) return fallback;
  E value;
  std::memcpy(&value, block.data() + index * sizeof(E), sizeof(E));
  return value;
}

// Writes element `index` of a dynamic block, growing it with zeros as needed.
template <class E>
void BlockPut(std::vector<uint8_t>& block, int64_t index, E value) {
  if (index < 0) return;
  const size_t end = static_cast<size_t>(index + 1) * sizeof(E);
  if (block.size() < end) block.resize(end, 0);
  std::memcpy(block.data() + index * sizeof(E), &value, sizeof(E));
}

// A per-id array of a record: a count chunk and a block of one byte per 1-based id (entry i
// for id i + 1). Element `id` is `fallback` outside 1 .. count and wherever the loaded block
// is shorter than its count says.
inline uint8_t CountedByteAt(const std::vector<uint8_t>& block, int32_t count, int64_t id,
                             uint8_t fallback) {
  if (id < 1 || id > count) return fallback;
  return BlockAt<uint8_t>(block, id - 1, fallback);
}

// Gives a counted array `newCount` entries (a negative count is 0); entries it did not hold
// before, including any its count promised but its block lacked, get `fill`.
inline void ResizeCounted(std::vector<uint8_t>& block, int32_t& count, int32_t newCount,
                          uint8_t fill) {
  newCount = std::max(newCount, 0);
  const size_t held = std::min(block.size(), static_cast<size_t>(std::max(count, 0)));
  block.resize(held);
  block.resize(static_cast<size_t>(newCount), fill);
  count = newCount;
}

// Cuts a counted array after its last entry that differs from `neutral`, and to at most
// `limit` entries: what a record does before it is saved.
inline void TrimCounted(std::vector<uint8_t>& block, int32_t& count, uint8_t neutral,
                        int32_t limit) {
  size_t keep = std::min(block.size(), static_cast<size_t>(std::max(count, 0)));
  while (keep > 0 && block[keep - 1] == neutral) --keep;
  keep = std::min(keep, static_cast<size_t>(std::max(limit, 0)));
  block.resize(keep);
  count = static_cast<int32_t>(keep);
}

// The byte size to save for a counted block of `count` entries of `entrySize` bytes: the
// count's entries, but never more than the block holds, so that a damaged count neither
// pads a huge block nor changes what the entries read after a reload. A count of 0 or
// less saves nothing.
inline int32_t CountedBlockSize(const std::vector<uint8_t>& block, int32_t count,
                                int32_t entrySize = 1) {
  if (count <= 0 || entrySize <= 0) return 0;
  const int64_t wanted = static_cast<int64_t>(count) * entrySize;
  return static_cast<int32_t>(std::min<int64_t>(wanted, static_cast<int64_t>(block.size())));
}

}  // namespace tessel
