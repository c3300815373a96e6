// The clipboard writer: record list to offers to the backend.
#include "quarn/clipboard/clipboard_writer.h"

#include <string>

#include "quarn/clipboard/bitmap.h"

namespace quarn::clipboard {
namespace {

// Turns a request into clipboard offers and hands them to the backend in one call. clipboard_job
// parses the bytes, clipboard_offers makes the list, and write_clipboard passes it on. A parse
// error ends the job before the backend is touched, whereas a failed bitmap still lets the offers
// made so far be written.
ClipboardOffer offer(std::string mime_type, std::span<const std::uint8_t> bytes) {
  return ClipboardOffer{{std::move(mime_type)}, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The offers in writing order, and the failure that cut the list short.
struct ClipboardOffers {
  std::vector<ClipboardOffer> offers;
  tessel::Status outcome = tessel::ok_status();
};

ClipboardOffers clipboard_offers(const ClipboardParts& parts) {
  ClipboardOffers result;
  std::vector<ClipboardOffer>& offers = result.offers;
  if (parts.svg && !parts.svg->empty()) offers.push_back(offer("image/svg+xml", *parts.svg));
  if (parts.png) {
    if (!parts.png->empty()) offers.push_back(offer("image/png", *parts.png));
    // An empty PNG gets no offer of its own but still reaches the decoder, so its failure is
    // reported. On failure the HTML and text offers below are not made.
    auto bmp = bmp_file_from_png(*parts.png);
    if (!bmp) {
      result.outcome = std::move(bmp).take_error();
      return result;
    }
    offers.push_back(ClipboardOffer{{"image/bmp"}, std::move(*bmp)});
  }
  if (parts.html) offers.push_back(offer("text/html", bytes_of(*parts.html)));
  ClipboardOffer text = offer("text/plain;charset=utf-8", bytes_of(parts.text));
  // One offer carries both type names for the same bytes, and it is made even for empty text.
  text.mime_types.push_back("text/plain");
  offers.push_back(std::move(text));
  return result;
}

}  // namespace

tessel::Status write_clipboard(const ClipboardParts& parts, ClipboardBackend& backend) {
  ClipboardOffers made = clipboard_offers(parts);
  tessel::Status written = backend.replace(std::move(made.offers));
  // The bitmap failure takes precedence over the backend's own status.
  if (!made.outcome) return made.outcome;
  return written;
}

tessel::Status clipboard_job(std::vector<std::uint8_t> request, ClipboardBackend& backend) {
  auto parts = parse_clipboard_parts(request);
  if (!parts) return std::move(parts).take_error();
  return write_clipboard(*parts, backend);
}

}  // namespace quarn::clipboard
