#pragma once

#include <string>

#include "platform/stream.h"

namespace tessel::gamekit {

// Writes the database held by the table globals (a TKivDataBase must exist): the header,
// then one chunk per table in id order, each the table's own stream form. Saving raises
// the system record's save counter, as saving it always does.
void WriteDataBase(TStream& stream);
// WriteDataBase into a new file (replacing one that exists); raises EFOpenError when the
// file cannot be created.
void WriteDataBaseFile(const std::string& fileName);

}  // namespace tessel::gamekit
