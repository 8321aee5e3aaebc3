#include "database/catalog.h"

#include <algorithm>
#include <unordered_map>

#include "database/record_stream.h"

namespace tessel {

namespace {

// The load in progress on this thread: its allowance, and the item a catalog has just
// made (already in its reset state, so its load need not clear it again).
struct TLoadState {
  int64_t Left = 0;
  int32_t Depth = 0;
  const TCatalogBaseItem* Fresh = nullptr;
};
thread_local TLoadState Load;

// The next `length` bytes of the stream when its window holds them all, else nullptr.
const uint8_t* InWindow(const TStream& stream, int32_t length) {
  if (length < 0 || stream.WindowEnd() - stream.WindowNext() < length) return nullptr;
  return stream.WindowNext();
}

// A hash map entry of a catalog load whose ids do not ascend.
constexpr int64_t kSeenEntryMemory = 48;

}  // namespace

TLoadScope::TLoadScope(TStream& stream) : outermost_(Load.Depth == 0) {
  if (outermost_) Load.Left = kMemoryBase + kMemoryPerByte * stream.Remaining();
  ++Load.Depth;
}

TLoadScope::~TLoadScope() {
  --Load.Depth;
  if (outermost_) Load.Fresh = nullptr;
}

void TLoadScope::Charge(int64_t bytes) {
  if (Load.Depth == 0) return;
  if (bytes > Load.Left) throw EReadError(SStreamReadError);
  Load.Left -= bytes;
}

void TCatalogVarData::SetFixed(void* field, int32_t size) {
  Set(fkFixedBlock, field, size);
  DefaultInt = INT32_MAX;
}

void TCatalogVarData::SetDynamic(std::vector<uint8_t>& block, int32_t saveSize) {
  Set(fkDynamicBlock, &block, saveSize < 0 ? 0 : saveSize);
  DefaultInt = INT32_MAX;
}

void TCatalogVarData::SetCatalog(TCatalog& catalog) {
  Set(fkCatalog, &catalog, 0);
  DefaultInt = INT32_MAX;
}

void TCatalogVarData::SetRecord(TCatalogBaseItem& record) {
  Set(fkRecord, &record, 0);
  DefaultInt = INT32_MAX;
}

const char* TFieldIndex::NameOf(int32_t id) const {
  auto it = std::lower_bound(names_.begin(), names_.end(), id,
                             [](const TName& n, int32_t key) { return n.Id < key; });
  return it != names_.end() && it->Id == id ? it->Name : nullptr;
}

std::vector<int32_t> TCatalogBaseItem::SaveIds() const {
  std::vector<int32_t> ids;
  if (const TFieldIndex* index = Fields()) {
    for (const auto& n : index->Names()) ids.push_back(n.Id);
  } else {
    for (int32_t id = 1; id <= 999; ++id) ids.push_back(id);
  }
  return ids;
}

void TCatalogBaseItem::Assign(TCatalogBaseItem& source) {
  Clear();
  TMemoryStream scratch;
  source.SaveToStream(scratch);
  scratch.SetPosition(0);
  LoadFromStream(scratch);
}

void TCatalogBaseItem::LoadFromStream(TStream& stream) {
  TLoadScope scope(stream);
  if (Load.Fresh == this)
    Load.Fresh = nullptr;
  else
    Clear();
  LoadChunks(stream);
}

void TCatalogBaseItem::LoadChunks(TStream& stream) {
  TCatalogVarData v;
  for (;;) {
    const int32_t id = ReadVarInt(stream);
    if (id == 0) return;
    const int32_t length = ReadVarInt(stream);
    v.Kind = fkNone;
    DefineField(id, v, true);
    const int64_t start = stream.Position();
    LoadPayload(stream, v, length);
    // The length is unsigned on disk; read as 32 bits it may look negative.
    stream.SetPosition(start + static_cast<uint32_t>(length));
  }
}

void TCatalogBaseItem::LoadPayload(TStream& stream, const TCatalogVarData& v, int32_t length) {
  switch (v.Kind) {
    case fkInteger:
      // The varint is read whatever the length field says; the caller then puts the stream
      // where the length says the chunk ends.
      v.Int() = ReadVarInt(stream);
      break;
    case fkFixedBlock:
    case fkByte:
    case fkDouble:
      if (length == v.Size) stream.ReadBuffer(v.Data, static_cast<size_t>(v.Size));
      break;
    case fkDynamicBlock: {
      std::vector<uint8_t>& block = v.Block();
      if (const uint8_t* bytes = InWindow(stream, length)) {
        block.assign(bytes, bytes + length);
        stream.SkipInWindow(static_cast<size_t>(length));
        break;
      }
      if (length < 0 || length > stream.Remaining()) throw EReadError(SStreamReadError);
      block.assign(static_cast<size_t>(length), 0);
      stream.ReadBuffer(block.data(), block.size());
      break;
    }
    case fkString:
      LoadString(stream, v.String(), length);
      break;
    case fkCatalog:
      v.Catalog().LoadFromStream(stream);
      break;
    case fkRecord:
      v.Record().LoadFromStream(stream);
      break;
    default:
      break;
  }
}

void TCatalogBaseItem::LoadString(TStream& stream, std::string& text, int32_t length) {
  if (const uint8_t* bytes = InWindow(stream, length)) {
    text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    stream.SkipInWindow(static_cast<size_t>(length));
    return;
  }
  if (length < 0 || length > stream.Remaining()) throw EReadError(SStreamReadError);
  text.assign(static_cast<size_t>(length), '\0');
  stream.ReadBuffer(text.data(), text.size());
}

void TCatalogBaseItem::SaveToStream(TStream& stream) {
  TCatalogVarData v;
  for (const int32_t id : SaveIds()) {
    v.Kind = fkNone;
    DefineField(id, v, false);
    switch (v.Kind) {
      case fkNone:
        continue;
      case fkInteger:
        if (v.Int() == v.DefaultInt) continue;
        WriteVarInt(stream, id);
        WriteVarInt(stream, v.Int(), true);
        break;
      case fkByte:
        if (v.Byte() == v.DefaultByte) continue;
        WriteVarInt(stream, id);
        WriteVarInt(stream, 1);
        stream.WriteByte(v.Byte());
        break;
      case fkDouble:
        if (v.Double() == v.DefaultDouble) continue;
        WriteVarInt(stream, id);
        WriteVarInt(stream, 8);
        stream.WriteBuffer(v.Data, 8);
        break;
      case fkString:
        if (v.OmitEmpty && v.String().empty()) continue;
        WriteVarInt(stream, id);
        WriteVarString(stream, v.String());
        break;
      case fkFixedBlock:
        WriteVarInt(stream, id);
        WriteVarInt(stream, v.Size);
        stream.WriteBuffer(v.Data, static_cast<size_t>(v.Size));
        break;
      case fkDynamicBlock: {
        // The size comes from the record's count field; a block that holds less (a damaged
        // file) is padded with zeros rather than read past its end.
        const std::vector<uint8_t>& block = v.Block();
        WriteVarInt(stream, id);
        WriteVarInt(stream, v.Size);
        const size_t have = std::min(block.size(), static_cast<size_t>(v.Size));
        stream.WriteBuffer(block.data(), have);
        for (size_t i = have; i < static_cast<size_t>(v.Size); ++i) stream.WriteByte(0);
        break;
      }
      case fkCatalog:
      case fkRecord: {
        TMemoryStream scratch;
        if (v.Kind == fkCatalog)
          v.Catalog().SaveToStream(scratch);
        else
          v.Record().SaveToStream(scratch);
        WriteVarInt(stream, id);
        WriteVarInt(stream, static_cast<int32_t>(scratch.Size()));
        stream.WriteBuffer(scratch.Data(), static_cast<size_t>(scratch.Size()));
        break;
      }
      default:
        continue;
    }
  }
  WriteVarInt(stream, 0);
}

TCatalogItem* TCatalog::ItemAt(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return Items[static_cast<size_t>(index)].get();
}

TCatalogItem* TCatalog::Find(int32_t id) const {
  if (!Items.empty() && id > Items.back()->Id) return nullptr;
  if (id >= 1 && id <= Count() && Items[static_cast<size_t>(id - 1)]->Id == id)
    return Items[static_cast<size_t>(id - 1)].get();
  // Items are sorted and unique, so a binary search finds what the linear scan would.
  auto it = std::lower_bound(
      Items.begin(), Items.end(), id,
      [](const std::unique_ptr<TCatalogItem>& item, int32_t key) { return item->Id < key; });
  return it != Items.end() && (*it)->Id == id ? it->get() : nullptr;
}

TCatalogItem* TCatalog::FindOrAdd(int32_t id) {
  if (Items.empty() || id > Items.back()->Id) {
    Items.push_back(MakeItem(id));
    return Items.back().get();
  }
  auto it = std::lower_bound(
      Items.begin(), Items.end(), id,
      [](const std::unique_ptr<TCatalogItem>& item, int32_t key) { return item->Id < key; });
  if ((*it)->Id == id) return it->get();
  return Items.insert(it, MakeItem(id))->get();
}

TCatalogItem* TCatalog::Append() {
  const int32_t id = Items.empty() ? 1 : Items.back()->Id + 1;
  Items.push_back(MakeItem(id));
  return Items.back().get();
}

void TCatalog::Delete(int32_t id) {
  auto it =
      std::find_if(Items.begin(), Items.end(),
                   [id](const std::unique_ptr<TCatalogItem>& item) { return item->Id == id; });
  if (it == Items.end()) return;
  it = Items.erase(it);
  for (; it != Items.end(); ++it) (*it)->SetId((*it)->Id - 1);
}

std::unique_ptr<TCatalogItem> TCatalog::MakeItem(int32_t id) {
  TLoadScope::Charge(ItemMemory);
  return ItemClass(id);
}

void TCatalog::ResetCount(int32_t count) {
  Clear();
  if (count > 0) Items.reserve(static_cast<size_t>(count));
  for (int32_t id = 1; id <= count; ++id) Items.push_back(MakeItem(id));
}

void TCatalog::LoadItemFromStream(int32_t index, TStream& stream) {
  if (TCatalogItem* item = ItemAt(index)) item->LoadFromStream(stream);
}

void TCatalog::SaveItemToStream(int32_t index, TStream& stream) {
  if (TCatalogItem* item = ItemAt(index)) item->SaveToStream(stream);
}

void TCatalog::Assign(const TCatalog& source) {
  Clear();
  for (const auto& item : source.Items) FindOrAdd(item->Id)->Assign(*item);
}

void TCatalog::LoadFromStream(TStream& stream) {
  TLoadScope scope(stream);
  // The items held before, to be refilled in place where the file has the same ids.
  std::vector<std::unique_ptr<TCatalogItem>> held;
  if (ClearResetsItems) held = std::move(Items);
  try {
    Clear();
    // Each item takes at least two bytes (its id and a terminator), which bounds the count.
    const int32_t count = ReadVarLength(stream, 2);
    Items.reserve(static_cast<size_t>(count));
    // Items are appended in file order and sorted once at the end: inserting each at its
    // place would cost time growing with the square of the count for a file whose ids run
    // backwards. A repeated id loads into the item already made for it, as the file
    // format asks (the later record wins; fields a record's Clear keeps stay).
    std::unordered_map<int32_t, TCatalogItem*> seen;  // filled once ids stop ascending
    bool sorted = true;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t id = ReadVarInt(stream);
      if (sorted && !Items.empty() && id <= Items.back()->Id) {
        sorted = false;
        TLoadScope::Charge(kSeenEntryMemory * Count());
        for (const auto& item : Items) seen.emplace(item->Id, item.get());
      }
      if (!sorted) {
        if (auto it = seen.find(id); it != seen.end()) {
          it->second->LoadFromStream(stream);
          continue;
        }
        TLoadScope::Charge(kSeenEntryMemory);
      }
      if (sorted && static_cast<size_t>(i) < held.size() &&
          held[static_cast<size_t>(i)]->Id == id) {
        // Charged as a new item would be, so that a load takes the same allowance either way.
        TLoadScope::Charge(ItemMemory);
        Items.push_back(std::move(held[static_cast<size_t>(i)]));
        Items.back()->LoadFromStream(stream);  // which clears it first
        continue;
      }
      Items.push_back(MakeItem(id));
      if (!sorted) seen.emplace(id, Items.back().get());
      // The new item is in its reset state: its load need not clear it again. The mark
      // goes whatever the load does, so that no later record at the same address skips
      // its Clear.
      struct TFreshMark {
        explicit TFreshMark(const TCatalogBaseItem* item) { Load.Fresh = item; }
        ~TFreshMark() { Load.Fresh = nullptr; }
      } mark(Items.back().get());
      Items.back()->LoadFromStream(stream);
    }
    if (!sorted)
      std::sort(Items.begin(), Items.end(),
                [](const auto& a, const auto& b) { return a->Id < b->Id; });
  } catch (...) {
    Clear();
    throw;
  }
}

void TCatalog::SaveToStream(TStream& stream) {
  WriteVarInt(stream, Count());
  for (const auto& item : Items) {
    WriteVarInt(stream, item->Id);
    item->SaveToStream(stream);
  }
}

}  // namespace tessel
