// What the desktop's opener may be handed: files and web pages, nothing a shell or an
// option parser would act on.
#include <gtest/gtest.h>

#include "platform/services.h"

namespace {

// One row of the table: the text handed to the check and the verdict expected. The name becomes
// the end of the test's name, so gtest needs it unique and free of spaces and punctuation.
struct TargetCase {
    const char* name;
    const char* target;
    bool openable;
};
class OpenTarget : public ::testing::TestWithParam<TargetCase> {};
// Compares for equality, so a target wrongly refused fails just as one wrongly let through.
TEST_P(OpenTarget, OnlyFilesAndWebAddresses) {
    EXPECT_EQ(platform::isOpenableTarget(GetParam().target), GetParam().openable);
}
INSTANTIATE_TEST_SUITE_P(
    Targets, OpenTarget,
    ::testing::Values(TargetCase{"Http", "http://www.mindat.org/", true},
                      TargetCase{"Https", "HTTPS://journals.iucr.org/", true},
                      TargetCase{"FileUrl", "file:///home/u/Habitor/html/tmp.htm", true},
                      TargetCase{"AbsolutePath", "/home/u/Habitor/download/", true},
                      TargetCase{"PathWithColon", "/home/u/a:b.pov", true},
                      TargetCase{"RelativePath", "help/habitor.html", true},
                      TargetCase{"Empty", "", false}, TargetCase{"Option", "--help", false},
                      TargetCase{"Mailto", "mailto:a@b.c", false},
                      TargetCase{"Javascript", "javascript:alert(1)", false},
                      TargetCase{"CustomScheme", "ms-settings:display", false},
                      TargetCase{"Smb", "smb://server/share", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
