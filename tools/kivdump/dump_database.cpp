// The database file, and the parsed forms of the scripts and move routes its records (and
// those of map files) hold packed.

#include "database/database.h"
#include "tools/kivdump/dump_kind.h"

namespace tessel::kivdump {

namespace {

// Writes one flat object per script line, in stored order; nesting shows only in the Indent
// number. Text is escaped twice: EscapeBytes turns a byte 0x82 into the four characters \x82, and
// the writer then doubles that backslash, so the JSON holds \\x82.
void WriteScript(TJsonWriter& out, const TKivEventScriptList& script) {
  out.BeginArray();
  for (const TKivEventScriptLine& line : script.Lines) {
    out.BeginObject();
    out.Key("Code");
    out.Int(line.Code);
    out.Key("Indent");
    out.Int(line.Indent);
    out.Key("Text");
    out.String(EscapeBytes(line.Text));
    out.Key("Params");
    out.Ints(line.Params);
    out.EndObject();
  }
  out.EndArray();
}

void WriteMoveCommands(TJsonWriter& out, const TKivMoveRoute& route) {
  out.BeginArray();
  for (const TKivMoveRouteItem& c : route.Commands) {
    out.BeginObject();
    out.Key("Code");
    out.Int(c.Code);
    // Only the codes listed here print operands; a command of another code gives an object with
    // Code alone.
    switch (c.Code) {
      case mcSwitchOn:
      case mcSwitchOff:
        out.Key("Value");
        out.Int(c.Value);
        break;
      case mcChangeGraphic:
        out.Key("SheetName");
        out.String(EscapeBytes(c.SheetName));
        out.Key("SheetIndex");
        out.Int(c.SheetIndex);
        break;
      case mcPlaySound:
        out.Key("SoundName");
        out.String(EscapeBytes(c.SoundName));
        out.Key("SoundVolume");
        out.Int(c.SoundVolume);
        out.Key("SoundTempo");
        out.Int(c.SoundTempo);
        out.Key("SoundBalance");
        out.Int(c.SoundBalance);
        break;
      default:
        break;
    }
    out.EndObject();
  }
  out.EndArray();
}

// WriteRecord calls this for each record while the record's object is still open, so it may write
// only keys with their values. The casts pick the record types that hold packed data; others pass
// through with nothing added.
void AddParsedForms(TCatalogBaseItem& record, TJsonWriter& out) {
  if (auto* page = dynamic_cast<TKivBaseEventPageItem*>(&record)) {
    out.Key("Script");
    WriteScript(out, page->Script);
  } else if (auto* route = dynamic_cast<TKivMoveRoute*>(&record)) {
    out.Key("Commands");
    WriteMoveCommands(out, *route);
  }
}

void DumpDataBase(TStream& stream, TJsonWriter& out) {
  TKivDataBase db;
  db.LoadFromStream(stream);
  out.BeginObject();
  out.Key("Header");
  out.String(kDataBaseHeader);
  for (const TKivTable& table : TKivDataBase::Tables()) {
    out.Key(table.Name);
    // A table is printed either as an array of items or as one record; a null Catalog selects the
    // record.
    if (table.Catalog != nullptr)
      WriteCatalog(out, *table.Catalog);
    else
      WriteRecord(out, *table.Record);
  }
  out.EndObject();
}

// Initialising this constant does the registering. The extra applies to records of every dump
// kind, not just the database's.
const bool registered =
    RegisterJsonExtra(AddParsedForms) && RegisterDumpKind({kDataBaseHeader, DumpDataBase});

}  // namespace

}  // namespace tessel::kivdump
