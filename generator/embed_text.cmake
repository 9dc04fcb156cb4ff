# cmake -DINPUT=file -DOUTPUT=file.cpp -DFUNCTION=name -P embed_text.cmake
# Writes a C++ source whose function `lumora::FUNCTION()` returns the bytes of
# INPUT unchanged.  A byte array, not a string literal: some compilers limit
# the length of a literal.
file(READ "${INPUT}" hex HEX)
# 32 bytes to a line; 64 is even, so the byte pairs stay aligned.
string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${name}; edit that file instead.
#include <string_view>

namespace lumora {
namespace {
constexpr unsigned char kBytes[] = {
${bytes}
};
}  // namespace

std::string_view ${FUNCTION}() { return {reinterpret_cast<const char*>(kBytes), sizeof kBytes}; }

}  // namespace lumora
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
