// The URL parser: schemes, hosts in their parsed form (domains, IPv4 in any
// base, IPv6), ports with their defaults, failures, and origins.
#include "quarn/web_url.h"

#include <gtest/gtest.h>

#include <string>

namespace quarn {
namespace {

TEST(WebUrl, ParsesSchemeHostAndPort) {
  struct Case {
    const char* text;
    // Expected in lower case, whatever case the text has.
    const char* scheme;
    const char* host;
    // Empty when the text has no port or only the scheme's default: 0443 is read as 443 and
    // dropped for https, while http keeps 443.
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"https://Docs.Example.ORG/a?b#c", "https", "docs.example.org", std::nullopt},
      {"HTTP://example.org:80/", "http", "example.org", std::nullopt},
      {"https://example.org:443", "https", "example.org", std::nullopt},
      {"https://example.org:0443/x", "https", "example.org", std::nullopt},
      {"http://example.org:443/", "http", "example.org", 443},
      {"https://example.org:/", "https", "example.org", std::nullopt},
      {"  https://example.org/\t", "https", "example.org", std::nullopt},
      {"https://ex\nample.org/", "https", "example.org", std::nullopt},
      {"https:\\\\example.org\\x", "https", "example.org", std::nullopt},
      {"https:////example.org", "https", "example.org", std::nullopt},
      {"https:///x", "https", "x", std::nullopt},
      {"https://user:pa@ss@example.org:8443/", "https", "example.org", 8443},
      {"https://ex%61mple.org/", "https", "example.org", std::nullopt},
      {"https://b\xc3\xbc"
       "cher.example/",
       "https", "xn--bcher-kva.example", std::nullopt},
      {"http://127.0.0.1:8080/quarn/", "http", "127.0.0.1", 8080},
      {"http://0x7f.1/", "http", "127.0.0.1", std::nullopt},
      {"http://2130706433/", "http", "127.0.0.1", std::nullopt},
      {"http://0177.0.0.01/", "http", "127.0.0.1", std::nullopt},
      {"http://192.168.0.1./", "http", "192.168.0.1", std::nullopt},
      {"http://[::1]:9090/", "http", "[::1]", 9090},
      {"http://[0:0:0:0:0:0:0:1]/", "http", "[::1]", std::nullopt},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http", "[2001:db8::1:0:0:1]", std::nullopt},
      {"http://[::ffff:192.0.2.128]/", "http", "[::ffff:c000:280]", std::nullopt},
      {"http://[1::]/", "http", "[1::]", std::nullopt},
      {"about:blank", "about", "", std::nullopt},
      {"data:text/html,<p>x</p>", "data", "", std::nullopt},
      {"Mailto:team@example.org", "mailto", "", std::nullopt},
      {"quarn://localhost/doc/en/index.html", "quarn", "", std::nullopt},
  };
  for (const Case& c : cases) {
    auto url = parse_web_url(c.text);
    ASSERT_TRUE(url) << c.text << ": " << url.error();
    EXPECT_EQ(url->scheme, c.scheme) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
  }
}

TEST(WebUrl, RefusesWhatIsNoAbsoluteUrl) {
  // The message quotes the offending part after percent-decoding, so ex%25ample.org is reported as
  // ex%ample.org. A host whose last label is numeric counts as IPv4: example.09 is refused as an
  // address, and 09 is no octal number. 65536 is one more than a 16-bit port can hold.
  const std::pair<const char*, const char*> cases[] = {
      {"http://", "invalid URL: the host is empty"},
      {"https://?q", "invalid URL: the host is empty"},
      {"https://user@/x", "invalid URL: the host is empty"},
      {"doc/en/index.html", "invalid URL: no scheme in doc/en/index.html"},
      {"", "invalid URL: no scheme in "},
      {"http://exa mple.org/", "invalid URL: invalid host exa mple.org"},
      {"http://ex%25ample.org/", "invalid URL: invalid host ex%ample.org"},
      {"http://example.org:8o/", "invalid URL: invalid port 8o"},
      {"http://example.org:65536/", "invalid URL: the port 65536 is out of range"},
      {"http://256.0.0.1/", "invalid URL: invalid IPv4 address 256.0.0.1"},
      {"http://1.2.3.4.5/", "invalid URL: an IPv4 address has at most four parts"},
      {"http://example.09/", "invalid URL: invalid IPv4 address example.09"},
      {"http://[::1/", "invalid URL: invalid IPv6 address [::1"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "invalid URL: invalid IPv6 address [1:2:3:4:5:6:7:8:9]"},
      {"http://[1::2::3]/", "invalid URL: invalid IPv6 address [1::2::3]"},
      {"http://[::1.2.3]/", "invalid URL: invalid IPv6 address [::1.2.3]"},
  };
  for (const auto& [text, error] : cases) {
    auto url = parse_web_url(text);
    ASSERT_FALSE(url) << text;
    EXPECT_EQ(url.error(), error) << text;
  }
}

TEST(WebUrl, OriginsCompareSchemeHostAndEffectivePort) {
  // Dereferences without a check, so the texts given to it must parse.
  const auto url = [](const char* text) { return *parse_web_url(text); };
  const WebUrl start = url("https://docs.example.org/manual/");
  // Path, query and fragment play no part, and the written default port equals a missing one.
  EXPECT_TRUE(same_origin(start, url("https://docs.example.org:443/other?x#y")));
  EXPECT_TRUE(same_origin(start, url("https://user:pw@DOCS.example.org/")));
  EXPECT_FALSE(same_origin(start, url("http://docs.example.org/")));
  EXPECT_FALSE(same_origin(start, url("https://docs.example.org:8443/")));
  EXPECT_FALSE(same_origin(start, url("https://sub.docs.example.org/")));
  // Both hosts parse to [::1], and port 80 is the default of http; the comparison works on parsed
  // values, not on the text.
  EXPECT_TRUE(same_origin(url("http://[::1]/"), url("http://[0::1]:80/")));
  EXPECT_TRUE(same_origin(url("http://127.0.0.1/"), url("http://0x7f.0.0.1/")));
  // Even two equal addresses do not match here, so a page without a web host never counts as being
  // of the same origin.
  EXPECT_FALSE(same_origin(url("about:blank"), url("about:blank"))) << "only web URLs have a tuple origin here";
}

}  // namespace
}  // namespace quarn
