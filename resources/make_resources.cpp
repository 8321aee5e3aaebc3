// Build-time generator of the built-in pictures: reads the glyph art, draws the logo, and
// writes a C++ source with both as byte arrays and the lookup FindBuiltinResource.
//
//   make_resources <glyph art .txt> <output .cpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "media/image/png.h"
#include "media/image/xyz.h"
#include "platform/image/bmp_reader.h"
#include "platform/stream.h"

namespace {

using tessel::TBitmap;
using tessel::TPaletteEntry;
using tessel::TPixelFormat;

constexpr int kGlyph = 12;
constexpr int kGlyphColumns = 13;
constexpr int kGlyphRows = 4;
constexpr uint8_t kGlyphIndex = 255;
const std::string kGlyphOrder = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "make_resources: " << message << "\n";
  std::exit(1);
}

// The glyph sheet from its art: blocks of a header line and 12 rows of '#' and '.'.
TBitmap MakeGlyphSheet(const std::string& artPath) {
  std::ifstream in(artPath);
  if (!in) Fail("cannot read " + artPath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("# ", 0) == 0 || line == "#") continue;
    lines.push_back(line);
  }
  if (lines.size() != kGlyphOrder.size() * (kGlyph + 1))
    Fail("expected 52 glyphs of 12 rows in " + artPath);

  TBitmap sheet;
  sheet.SetSize(kGlyph * kGlyphColumns, kGlyph * kGlyphRows, TPixelFormat::Bits8);
  sheet.Palette[kGlyphIndex] = TPaletteEntry{255, 255, 255};
  sheet.PaletteCount = 256;
  for (size_t g = 0; g < kGlyphOrder.size(); ++g) {
    const std::string& header = lines[g * (kGlyph + 1)];
    if (header.empty() || header[0] != kGlyphOrder[g])
      Fail("glyph " + std::string(1, kGlyphOrder[g]) + " expected, found \"" + header + "\"");
    const int left = static_cast<int>(g % kGlyphColumns) * kGlyph;
    const int top = static_cast<int>(g / kGlyphColumns) * kGlyph;
    for (int y = 0; y < kGlyph; ++y) {
      const std::string& row = lines[g * (kGlyph + 1) + 1 + y];
      if (row.size() != kGlyph || row.find_first_not_of(".#") != std::string::npos)
        Fail("glyph " + header + ": row " + std::to_string(y + 1) + " is not 12 of '.' and '#'");
      for (int x = 0; x < kGlyph; ++x)
        if (row[x] == '#') sheet.ScanLine(top + y)[left + x] = kGlyphIndex;
    }
  }
  return sheet;
}

// The logo: the word "Tessel" in bevelled square tiles over a field of diamonds.
constexpr int kLogoWidth = 320;
constexpr int kLogoHeight = 240;
constexpr int kTile = 8;
constexpr int kLetterColumns = 5;
constexpr int kLetterRows = 7;
constexpr int kBackLevels = 8;  // vertical gradient steps of the background
constexpr int kBackShades = 4;  // shades per step, one per diamond
constexpr int kBackFirst = 1;   // palette 1..32: background
constexpr int kShadowIndex = 40;
constexpr int kFaceFirst = 64;  // palette 64..111: 16 gradient steps of face, light, dark
constexpr int kFaceSteps = 16;

using LetterArt = std::array<const char*, kLetterRows>;
const LetterArt kLetterT = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
const LetterArt kLetterE = {".....", ".....", ".###.", "#...#", "#####", "#....", ".####"};
const LetterArt kLetterS = {".....", ".....", ".####", "#....", ".###.", "....#", "####."};
const LetterArt kLetterL = {"..#..", "..#..", "..#..", "..#..", "..#..", "..#..", "..##."};

uint8_t Mix(int a, int b, int step, int steps) {
  return static_cast<uint8_t>(a + (b - a) * step / (steps - 1));
}

TBitmap MakeLogo() {
  TBitmap logo;
  logo.SetSize(kLogoWidth, kLogoHeight, TPixelFormat::Bits8);
  logo.PaletteCount = 256;
  for (int level = 0; level < kBackLevels; ++level) {
    for (int shade = 0; shade < kBackShades; ++shade) {
      const int base = 18 + level * 5 + shade * 4;
      logo.Palette[kBackFirst + level * kBackShades + shade] =
          TPaletteEntry{static_cast<uint8_t>(base / 2), static_cast<uint8_t>(base),
                        static_cast<uint8_t>(base * 2 + 20)};
    }
  }
  logo.Palette[kShadowIndex] = TPaletteEntry{4, 6, 14};
  for (int step = 0; step < kFaceSteps; ++step) {
    const TPaletteEntry face{Mix(70, 245, step, kFaceSteps), Mix(205, 185, step, kFaceSteps),
                             Mix(215, 80, step, kFaceSteps)};
    auto scale = [](uint8_t v, int num, int add) {
      return static_cast<uint8_t>(std::min(255, v * num / 8 + add));
    };
    logo.Palette[kFaceFirst + step * 3] = face;
    logo.Palette[kFaceFirst + step * 3 + 1] =
        TPaletteEntry{scale(face.Red, 8, 50), scale(face.Green, 8, 50), scale(face.Blue, 8, 50)};
    logo.Palette[kFaceFirst + step * 3 + 2] =
        TPaletteEntry{scale(face.Red, 5, 0), scale(face.Green, 5, 0), scale(face.Blue, 5, 0)};
  }

  // Diamonds of 16 pixels, each with a shade of its own.
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      const int a = (x + y) / 16, b = (x - y + 1024) / 16;
      const int shade =
          static_cast<int>((static_cast<unsigned>(a * 7 + b * 13) * 2654435761u) >> 30);
      const int level = y * kBackLevels / kLogoHeight;
      logo.ScanLine(y)[x] = static_cast<uint8_t>(kBackFirst + level * kBackShades + shade);
    }
  }

  const std::array<const LetterArt*, 6> word = {&kLetterT, &kLetterE, &kLetterS,
                                                &kLetterS, &kLetterE, &kLetterL};
  const int letterWidth = (kLetterColumns + 1) * kTile;
  const int wordWidth = static_cast<int>(word.size()) * letterWidth - kTile;
  const int left = (kLogoWidth - wordWidth) / 2;
  const int top = (kLogoHeight - kLetterRows * kTile) / 2;
  auto tiles = [&](auto paint) {
    for (size_t n = 0; n < word.size(); ++n)
      for (int r = 0; r < kLetterRows; ++r)
        for (int c = 0; c < kLetterColumns; ++c)
          if ((*word[n])[r][c] == '#')
            paint(left + static_cast<int>(n) * letterWidth + c * kTile, top + r * kTile);
  };
  constexpr int kShadowOffset = 3;
  tiles([&](int tx, int ty) {
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x)
        logo.ScanLine(ty + kShadowOffset + y)[tx + kShadowOffset + x] = kShadowIndex;
  });
  tiles([&](int tx, int ty) {
    const int step = (tx - left) * kFaceSteps / (wordWidth + 1);
    for (int y = 0; y < kTile; ++y) {
      for (int x = 0; x < kTile; ++x) {
        int part = 0;                                    // face
        if (x == 0 || y == 0) part = 1;                  // light edge
        if (x == kTile - 1 || y == kTile - 1) part = 2;  // dark edge
        logo.ScanLine(ty + y)[tx + x] = static_cast<uint8_t>(kFaceFirst + step * 3 + part);
      }
    }
  });
  // A rule under the word, in the same gradient.
  const int ruleTop = top + kLetterRows * kTile + 10;
  for (int y = ruleTop; y < ruleTop + 2; ++y)
    for (int x = left; x < left + wordWidth; ++x)
      logo.ScanLine(y)[x] =
          static_cast<uint8_t>(kFaceFirst + (x - left) * kFaceSteps / (wordWidth + 1) * 3);
  return logo;
}

void WriteArray(std::ostream& out, const std::string& name, const std::vector<uint8_t>& bytes) {
  out << "const uint8_t " << name << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
    out << hex;
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: make_resources <glyph art> <output .cpp>");
  try {
    tessel::TMemoryStream font, logo;
    tessel::WritePngImage(MakeGlyphSheet(argv[1]), font);
    tessel::WriteXyzImage(MakeLogo(), logo);

    std::ostringstream out;
    out << "// Generated by make_resources from resources/; do not edit.\n\n"
           "#include \"resources/builtin.h\"\n\n#include <cctype>\n\n"
           "namespace tessel {\n\nnamespace {\n\n";
    WriteArray(out, "kExFont", font.Bytes());
    WriteArray(out, "kLogo1", logo.Bytes());
    out << "bool SameName(std::string_view a, std::string_view b) {\n"
           "  if (a.size() != b.size()) return false;\n"
           "  for (size_t i = 0; i < a.size(); ++i)\n"
           "    if (std::toupper(static_cast<unsigned char>(a[i])) !=\n"
           "        std::toupper(static_cast<unsigned char>(b[i])))\n"
           "      return false;\n"
           "  return true;\n"
           "}\n\n"
           "}  // namespace\n\n"
           "std::span<const uint8_t> FindBuiltinResource(std::string_view name) {\n"
           "  if (SameName(name, \"EXFONT\")) return kExFont;\n"
           "  if (SameName(name, \"LOGO1\")) return kLogo1;\n"
           "  return {};\n"
           "}\n\n"
           "}  // namespace tessel\n";
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file) Fail(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  return 0;
}
