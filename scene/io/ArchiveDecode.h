// Decoders of the archive's string and blob forms, shared by the memory and file sources
// (base::ByteReader and base::FileReader offer the same checked reads). Internal to scene/io.
#pragma once

#include <string>
#include <vector>

#include "base/String.h"

namespace scene_io {

// Reads the length prefix of a wide or narrow string: a byte, FF escapes to 16 bits, FFFF to
// 32 bits.
template <class Source>
uint32_t ReadStringLength(Source& in, const char* what) {
  const uint8_t l = in.U8(what);
  if (l != 0xFF) return l;
  const uint16_t w = in.U16(what);
  if (w != 0xFFFF) return w;
  return in.U32(what);
}

// Reads a wide string. With `keep_on_empty`, a length of 0 leaves `target` unchanged (the
// file form); otherwise `target` becomes empty.
template <class Source>
void ReadWideString(Source& in, zqk_string& target, bool keep_on_empty) {
  const char* what = "wide string";
  const uint64_t at = in.Offset();
  uint8_t markers[3];
  in.ReadBytes(markers, 3, what);  // FF FE FF; not checked, as every reader of the form does
  const uint32_t length = ReadStringLength(in, what);
  if (length == 0) {
    if (!keep_on_empty) target.clear();
    return;
  }
  const uint64_t bytes = uint64_t{length} * 2;
  if (bytes > in.Remaining())
    throw VQ_Error::BadData(what, at,
                            "length " + std::to_string(length) + " needs " +
                                std::to_string(bytes) + " bytes, " +
                                std::to_string(in.Remaining()) + " left");
  std::vector<uint8_t> raw(static_cast<size_t>(bytes));
  in.ReadBytes(raw.data(), raw.size(), what);
  zqk_string text;
  text.reserve(length);
  for (size_t i = 0; i < raw.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(raw[i] | (raw[i + 1] << 8));
    if (unit == 0) break;  // the text ends at its first NUL
    text.push_back(unit);
  }
  target = std::move(text);
}

template <class Source>
void ReadNarrowString(Source& in, std::string& target) {
  const char* what = "narrow string";
  const uint64_t at = in.Offset();
  const uint32_t length = ReadStringLength(in, what);
  if (length > in.Remaining())
    throw VQ_Error::BadData(what, at,
                            "length " + std::to_string(length) + " exceeds the " +
                                std::to_string(in.Remaining()) + " bytes left");
  std::string text(length, '\0');
  in.ReadBytes(text.data(), text.size(), what);
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  target = std::move(text);
}

// Blob body: count, bytes, name (a name of length 0 keeps the blob's name).
template <class Source, class Blob>
void ReadBlob(Source& in, Blob& blob) {
  const uint64_t at = in.Offset();
  const int32_t count = in.I32("blob byte count");
  if (count < 0)
    throw VQ_Error::BadData("blob byte count", at, "negative count " + std::to_string(count));
  if (static_cast<uint64_t>(count) > in.Remaining())
    throw VQ_Error::BadData("blob byte count", at,
                            "count " + std::to_string(count) + " exceeds the " +
                                std::to_string(in.Remaining()) + " bytes left");
  const size_t n = static_cast<size_t>(count);
  if constexpr (requires { in.Take(n, "blob bytes"); }) {
    const auto view = in.Take(n, "blob bytes");  // from memory: one copy, no zero fill first
    blob.bytes.assign(view.begin(), view.end());
  } else {
    std::vector<uint8_t> bytes(n);
    in.ReadBytes(bytes.data(), bytes.size(), "blob bytes");
    blob.bytes = std::move(bytes);
  }
  ReadWideString(in, blob.name, true);
}

template <class Source, class Item>
void ReadItem(Source& in, Item& item) {
  item.id = in.I32("resource item id");
  ReadWideString(in, item.libraryPath, true);
  ReadBlob(in, item);
}

}  // namespace scene_io
