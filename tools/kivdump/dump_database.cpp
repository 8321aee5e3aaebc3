// The database file, and the parsed forms of the scripts and move routes its records (and
// those of map files) hold packed.

#include "database/database.h"
#include "tools/kivdump/dump_kind.h"

namespace tessel::kivdump {

namespace {

TJson ScriptToJson(const TKivEventScriptList& script) {
  TJson lines = TJson::array();
  for (const TKivEventScriptLine& line : script.Lines) {
    TJson l = TJson::object();
    l["Code"] = line.Code;
    l["Indent"] = line.Indent;
    l["Text"] = EscapeBytes(line.Text);
    l["Params"] = line.Params;
    lines.push_back(std::move(l));
  }
  return lines;
}

TJson MoveCommandsToJson(const TKivMoveRoute& route) {
  TJson commands = TJson::array();
  for (const TKivMoveRouteItem& c : route.Commands) {
    TJson o = TJson::object();
    o["Code"] = c.Code;
    switch (c.Code) {
      case mcSwitchOn:
      case mcSwitchOff:
        o["Value"] = c.Value;
        break;
      case mcChangeGraphic:
        o["SheetName"] = EscapeBytes(c.SheetName);
        o["SheetIndex"] = c.SheetIndex;
        break;
      case mcPlaySound:
        o["SoundName"] = EscapeBytes(c.SoundName);
        o["SoundVolume"] = c.SoundVolume;
        o["SoundTempo"] = c.SoundTempo;
        o["SoundBalance"] = c.SoundBalance;
        break;
      default:
        break;
    }
    commands.push_back(std::move(o));
  }
  return commands;
}

void AddParsedForms(TCatalogBaseItem& record, TJson& object) {
  if (auto* page = dynamic_cast<TKivBaseEventPageItem*>(&record))
    object["Script"] = ScriptToJson(page->Script);
  else if (auto* route = dynamic_cast<TKivMoveRoute*>(&record))
    object["Commands"] = MoveCommandsToJson(*route);
}

TJson DumpDataBase(TStream& stream) {
  TKivDataBase db;
  db.LoadFromStream(stream);
  TJson out = TJson::object();
  out["Header"] = kDataBaseHeader;
  for (const TKivTable& table : TKivDataBase::Tables())
    out[table.Name] =
        table.Catalog != nullptr ? CatalogToJson(*table.Catalog) : RecordToJson(*table.Record);
  return out;
}

const bool registered =
    RegisterJsonExtra(AddParsedForms) && RegisterDumpKind({kDataBaseHeader, DumpDataBase});

}  // namespace

}  // namespace tessel::kivdump
