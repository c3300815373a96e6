// The print_pdf body: the header and the document read from it, the
// refusals, and the job on a fake printer.
#include "quarn/print/print_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quarn::print {
namespace {

// Builds print bodies in memory and checks what the reader accepts, the exact text of its
// refusals, and what the job passes to a printer. This helper writes the layout the reader
// expects, so most cases need only a header and a document as strings. FakePrinter stands where
// the real printer would and keeps a copy of each request it is given.
std::vector<std::uint8_t> body(const std::string& header, const std::string& pdf) {
  std::vector<std::uint8_t> out;
  const auto n = static_cast<std::uint32_t>(header.size());
  // Writes the length with the lowest byte first: a header of 300 bytes gives 44, 1, 0, 0.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), pdf.begin(), pdf.end());
  return out;
}

class FakePrinter final : public PdfPrinter {
 public:
  tessel::Status print(const PrintRequest& request) override {
    // The request is recorded before the error is looked at, so a print that fails still adds to
    // the list.
    printed.push_back(request);
    if (error) return tessel::fail(*error);
    return tessel::ok_status();
  }
  std::vector<PrintRequest> printed;
  std::optional<std::string> error;
};

TEST(PrintRequest, ReadsTheHeaderAndTheDocument) {
  // The line ends and the bytes above 0x7F show that the document is carried over unchanged, not
  // treated as text.
  const std::string pdf = "%PDF-1.4\r\n%\xD3\xCF\xE3\xE2\r\n...";
  auto request = read_print_request(body(R"({"title":"Plan \"A\" — Grüße","widthMm":210,"heightMm":297.5})", pdf));
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->title, "Plan \"A\" — Grüße");
  EXPECT_EQ(request->width_mm, 210);
  EXPECT_EQ(request->height_mm, 297.5);
  EXPECT_EQ(std::string(request->pdf.begin(), request->pdf.end()), pdf);
  // The five magic bytes alone are enough of a document for the reader, and a header without a
  // title gives an empty one.
  EXPECT_EQ(read_print_request(body(R"({"widthMm":841,"heightMm":1189})", "%PDF-"))->title, "");
}

TEST(PrintRequest, RefusesBodiesThatDoNotRead) {
  const std::string sides = "must be a number of millimetres above 0 and up to 10000";
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  // Each body has a single defect, so the expected text belongs to one check. The second declares
  // 50 header bytes but only two follow; 1e9 is a valid number that exceeds the limit of 10000.
  const Case cases[] = {
      {{1, 0}, "print_pdf: the request is shorter than its header length"},
      {{50, 0, 0, 0, '{', '}'}, "print_pdf: the request ends inside its header"},
      {body("[1]", "%PDF-"), "print_pdf: the header is not a JSON object"},
      {body("{\"title\":", "%PDF-"), "print_pdf: the header is not a JSON object"},
      {body(R"({"title":3,"widthMm":1,"heightMm":1})", "%PDF-"), "print_pdf: title must be a text"},
      {body(R"({"heightMm":297})", "%PDF-"), "print_pdf: widthMm " + sides},
      {body(R"({"widthMm":0,"heightMm":297})", "%PDF-"), "print_pdf: widthMm " + sides},
      {body(R"({"widthMm":210,"heightMm":"297"})", "%PDF-"), "print_pdf: heightMm " + sides},
      {body(R"({"widthMm":210,"heightMm":1e9})", "%PDF-"), "print_pdf: heightMm " + sides},
      {body(R"({"widthMm":210,"heightMm":297})", "<html>"), "print_pdf: the document is not a PDF"},
      {body(R"({"widthMm":210,"heightMm":297})", ""), "print_pdf: the document is not a PDF"},
  };
  for (const Case& c : cases) {
    auto request = read_print_request(c.bytes);
    // Stops before error() is asked of a result that holds a request.
    ASSERT_FALSE(request) << c.text;
    EXPECT_EQ(request.error(), c.text);
  }
}

TEST(PrintRequest, TheJobPrintsOnlyWhatReadsAndNamesTheCommandInFailures) {
  FakePrinter printer;
  EXPECT_TRUE(print_pdf_job(body(R"({"title":"t","widthMm":100,"heightMm":50})", "%PDF-1.4"), printer));
  ASSERT_EQ(printer.printed.size(), 1u);
  EXPECT_EQ(printer.printed[0].width_mm, 100);
  EXPECT_EQ(print_pdf_job({0}, printer).error(), "print_pdf: the request is shorter than its header length");
  // The count is still 1 because the one-byte body failed in the reader and never reached the
  // printer.
  EXPECT_EQ(printer.printed.size(), 1u);
  // This text lacks the command's name, so the expected prefix can only come from the job.
  printer.error = "the printer Office does not take PDF documents";
  EXPECT_EQ(print_pdf_job(body(R"({"widthMm":100,"heightMm":50})", "%PDF-1.4"), printer).error(),
            "print_pdf: the printer Office does not take PDF documents");
}

}  // namespace
}  // namespace quarn::print
