/*
 * Runs small tables of texts through ReplaceText and ReplaceExtension, which both edit the given
 * string in place, and compares what is left in it. The first swaps matches anywhere in a text,
 * the second only a suffix of the last path component.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/replace_text.h"

namespace lumora {
namespace {

TEST(ReplaceText, ReplacesEveryOccurrenceLeftToRightWithoutOverlap) {
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    };
    // In "aaa" the match at 0 is used up and the search goes on behind it, so the last a stays:
    // "ba". In the x.vpo case the replacement contains the search text, so it must not be searched
    // again.
    for (const auto& c : {Case{"/data/sets.vpo/xor.vpo", ".vpo", ".hvs", "/data/sets.hvs/xor.hvs"},
                          Case{"aaa", "aa", "b", "ba"}, Case{"XOR.VPO", ".vpo", ".hvs", "XOR.VPO"},
                          Case{"a.vpo", "", ".hvs", "a.vpo"}, Case{"x.vpo", ".vpo", ".vpo.vpo", "x.vpo.vpo"}}) {
        std::string text = c.text;
        ReplaceText(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(ReplaceExtension, ReplacesOnlyTheExtensionOfTheFileName) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Blanks behind the extension are kept, and both slash and backslash end a folder name.
    for (const auto& c : {Case{"/a/set.vpo/x.vpo", "/a/set.vpo/x.hvs"}, Case{"/a/x.vpo ", "/a/x.hvs "},
                          Case{"/a/x.vpo.txt", "/a/x.vpo.txt"}, Case{"/a/X.VPO", "/a/X.VPO"},
                          Case{"C:\\runs.vpo\\x.vpo", "C:\\runs.vpo\\x.hvs"}, Case{".vpo", ".hvs"},
                          Case{"vpo", "vpo"}, Case{"   ", "   "}, Case{"", ""}}) {
        std::string name = c.name;
        ReplaceExtension(name, ".vpo", ".hvs");
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace lumora
