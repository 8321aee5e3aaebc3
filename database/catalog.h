#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/stream.h"

namespace tessel {

class TCatalog;
class TCatalogBaseItem;

// The kind of a chunk's payload, as the record class declares it.
enum TFieldKind : uint8_t {
  fkInteger = 0,       // one varint
  fkFixedBlock = 1,    // exactly Size raw bytes; another length is skipped
  fkDynamicBlock = 2,  // raw bytes; loading resizes the block to the chunk length
  fkString = 3,        // the string's bytes
  fkCatalog = 4,       // a whole catalog stream
  fkRecord = 5,        // a whole record stream with its own terminator
  fkByte = 6,          // one raw byte
  fkDouble = 7,        // 8 bytes, IEEE 754, little-endian
  fkNone = 8,          // the id is not a field of the class
};

// The descriptor of one field, filled by a record's DefineField for one chunk id.
class TCatalogVarData {
 public:
  uint8_t Kind = fkNone;
  void* Data = nullptr;  // the field itself; for kinds 4 and 5 the nested object
  int32_t Size = 0;
  int32_t DefaultInt = 0;
  uint8_t DefaultByte = 0;
  double DefaultDouble = 0;
  bool OmitEmpty = false;

  void SetInteger(int32_t& field, int32_t defaultValue) {
    Set(fkInteger, &field, 0);
    DefaultInt = defaultValue;
  }
  void SetByte(uint8_t& field, uint8_t defaultValue) {
    Set(fkByte, &field, 1);
    DefaultByte = defaultValue;
  }
  void SetDouble(double& field, double defaultValue) {
    Set(fkDouble, &field, 8);
    DefaultDouble = defaultValue;
  }
  void SetString(std::string& field, bool omitEmpty) {
    Set(fkString, &field, 0);
    OmitEmpty = omitEmpty;
  }
  // A fixed block of `size` bytes at `field`.
  void SetFixed(void* field, int32_t size);
  // A dynamic block. `saveSize` is the byte size written on save (from the record's count
  // field); bytes the block does not hold are written as zeros.
  void SetDynamic(std::vector<uint8_t>& block, int32_t saveSize);
  void SetCatalog(TCatalog& catalog);
  void SetRecord(TCatalogBaseItem& record);

  int32_t& Int() const { return *static_cast<int32_t*>(Data); }
  uint8_t& Byte() const { return *static_cast<uint8_t*>(Data); }
  double& Double() const { return *static_cast<double*>(Data); }
  std::string& String() const { return *static_cast<std::string*>(Data); }
  std::vector<uint8_t>& Block() const { return *static_cast<std::vector<uint8_t>*>(Data); }
  TCatalog& Catalog() const { return *static_cast<TCatalog*>(Data); }
  TCatalogBaseItem& Record() const { return *static_cast<TCatalogBaseItem*>(Data); }

 private:
  void Set(uint8_t kind, void* data, int32_t size) {
    Kind = kind;
    Data = data;
    Size = size;
  }
};

// The ids and names of the chunks a record class declares, in ascending id order.
class TFieldIndex {
 public:
  struct TName {
    int32_t Id;
    const char* Name;
  };
  virtual ~TFieldIndex() = default;
  const std::vector<TName>& Names() const { return names_; }
  // The name of chunk `id`, or nullptr when the class does not declare it.
  const char* NameOf(int32_t id) const;

 protected:
  std::vector<TName> names_;
};

// The memory a load may build from the bytes of its stream. The outermost load of a
// stream opens a scope and the loads nested in it share it; every object a load makes
// takes its size from the scope's allowance: kMemoryPerByte bytes for each byte of the
// stream from where the load starts, and kMemoryBase besides. Going over raises the stream
// read error, so that a hostile file (a million empty events, a route of a million
// one-byte commands) cannot make a load take memory out of proportion to its size, while
// real records, which are far larger on disk than 1/kMemoryPerByte of their memory, never
// come near it. The scope lives on the loading thread.
class TLoadScope {
 public:
  static constexpr int64_t kMemoryPerByte = 48;
  static constexpr int64_t kMemoryBase = int64_t{24} << 20;

  explicit TLoadScope(TStream& stream);
  ~TLoadScope();
  TLoadScope(const TLoadScope&) = delete;
  TLoadScope& operator=(const TLoadScope&) = delete;

  // Takes `bytes` from the allowance of the load in progress, raising the stream read
  // error when it does not hold them; nothing when no load is in progress.
  static void Charge(int64_t bytes);

 private:
  bool outermost_;
};

// What a heap object costs beyond its own size: the allocator's header and rounding, and
// the owner's pointer to it.
inline constexpr int64_t kHeapObjectCost = 32;

// A record that reads and writes itself as a run of chunks ended by a 0 id.
// Every concrete class leaves its constructor in the reset state (it calls Clear).
class TCatalogBaseItem {
 public:
  virtual ~TCatalogBaseItem() = default;

  // Fills `varData` for chunk `id`, or leaves its Kind at fkNone. `loading` is true while
  // reading and false while writing; a class may declare a field differently for the two.
  virtual void DefineField(int32_t id, TCatalogVarData& varData, bool loading) = 0;
  // Sets every field to its reset value.
  virtual void Clear() {}
  // Copies a record of the same class through the stream form.
  virtual void Assign(TCatalogBaseItem& source);
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);
  // The declared chunks, when the class keeps them in a table (records of this engine
  // do); nullptr makes saving ask DefineField about every id from 1 to 999.
  virtual const TFieldIndex* Fields() const { return nullptr; }

  // The ids saving visits, ascending.
  std::vector<int32_t> SaveIds() const;

 protected:
  // The chunks of the stream up to the record's terminator (steps 2 on of a load, after
  // the Clear). A class may read its chunks in a faster way of its own, to the same result.
  virtual void LoadChunks(TStream& stream);
  // The payload of one chunk of `length` bytes into the field `v` describes, from the
  // chunk's start; the caller then moves to the chunk's end.
  static void LoadPayload(TStream& stream, const TCatalogVarData& v, int32_t length);
  // A string chunk's payload.
  static void LoadString(TStream& stream, std::string& text, int32_t length);
};

// A record with an identity in its catalog.
class TCatalogItem : public TCatalogBaseItem {
 public:
  explicit TCatalogItem(int32_t id) : Id(id) {}
  virtual void SetId(int32_t id) { Id = id; }

  int32_t Id;
};

// An id-sorted list of records that owns them. Not a record itself.
class TCatalog {
 public:
  using TFactory = std::function<std::unique_ptr<TCatalogItem>(int32_t id)>;

  explicit TCatalog(TFactory itemClass, int64_t itemMemory = kDefaultItemMemory)
      : ItemClass(std::move(itemClass)), ItemMemory(itemMemory) {}
  virtual ~TCatalog() = default;
  TCatalog(const TCatalog&) = delete;
  TCatalog& operator=(const TCatalog&) = delete;

  void Clear() { Items.clear(); }
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // The item at 0-based `index`, or nullptr outside 0 .. Count - 1.
  TCatalogItem* ItemAt(int32_t index) const;
  // The item with `id`, or nullptr.
  TCatalogItem* Find(int32_t id) const;
  // The item with `id`, made and inserted at its sorted place when missing.
  TCatalogItem* FindOrAdd(int32_t id);
  // A new item with the last id + 1 (1 when empty), added at the end.
  TCatalogItem* Append();
  // Removes the item with `id` and moves every later item's id down by one.
  void Delete(int32_t id);
  // Items 1 .. count, each in its reset state.
  void ResetCount(int32_t count);

  virtual void LoadItemFromStream(int32_t index, TStream& stream);
  virtual void SaveItemToStream(int32_t index, TStream& stream);
  virtual void Assign(const TCatalog& source);
  // Reads a catalog stream; a failure empties the catalog and passes the error on.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream);

  TFactory ItemClass;
  std::vector<std::unique_ptr<TCatalogItem>> Items;
  // The memory one new item takes with what its reset state holds; a load charges it
  // (TLoadScope) for every item it makes.
  int64_t ItemMemory;
  // Set by a catalog whose items' Clear resets everything they hold, so that an item
  // cleared is one made new: a load then refills the items it holds where the file has
  // the same ids at the same places (a reset set of poses) instead of making them again.
  bool ClearResetsItems = false;

 protected:
  static constexpr int64_t kDefaultItemMemory = 256;

  // A new item made by ItemClass, charged to the load in progress.
  std::unique_ptr<TCatalogItem> MakeItem(int32_t id);
};

// The memory an item of class T takes when new: its size, its heap cost and, when the
// class declares kResetHeapBytes, what its reset state allocates besides (a nested
// catalog's items are charged as they are made).
template <class T>
constexpr int64_t ItemMemoryOf() {
  int64_t bytes = static_cast<int64_t>(sizeof(T)) + kHeapObjectCost;
  if constexpr (requires { T::kResetHeapBytes; }) bytes += T::kResetHeapBytes;
  return bytes;
}

// A catalog of one item class. `Get` and `GetAt` raise the catalog's message (for example
// "Event script referenced an item that does not exist.") when there is no such item.
template <class T>
class TTypedCatalog : public TCatalog {
 public:
  explicit TTypedCatalog(std::string missingMessage = {})
      : TCatalog([](int32_t id) { return std::make_unique<T>(id); }, ItemMemoryOf<T>()),
        MissingMessage(std::move(missingMessage)) {}

  T* ItemAt(int32_t index) const { return static_cast<T*>(TCatalog::ItemAt(index)); }
  T* Find(int32_t id) const { return static_cast<T*>(TCatalog::Find(id)); }
  T* FindOrAdd(int32_t id) { return static_cast<T*>(TCatalog::FindOrAdd(id)); }
  T* Append() { return static_cast<T*>(TCatalog::Append()); }
  T& Get(int32_t id) const {
    if (T* item = Find(id)) return *item;
    throw Exception(MissingMessage);
  }
  T& GetAt(int32_t index) const {
    if (T* item = ItemAt(index)) return *item;
    throw Exception(MissingMessage);
  }

  std::string MissingMessage;
};

}  // namespace tessel
