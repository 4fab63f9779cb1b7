/*
 * Runs isWebAddress over a table: http and https pass in either letter case, while other schemes,
 * an empty host, whitespace inside, text before the scheme and an empty string must be refused.
 */
#include <gtest/gtest.h>

#include "platform/links.h"

TEST(LinksTest, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.org/store?id=1&x=2", true},
        {"http://example.org", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"-https://example.org", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(tob::isWebAddress(c.url), c.ok) << c.url;
}
