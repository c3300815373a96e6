// The GTK 4 printer: the print dialog with the request's page size, then a
// GTK print job that hands the PDF to the chosen printer.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "quarn/print/pdf_printer.h"

namespace quarn::print {

class GtkPdfPrinter final : public PdfPrinter {
 public:
  // Queues a job to run on the main thread in a later turn of its loop.
  using RunOnMain = std::function<void(std::function<void()>)>;

  // With `file_target`, no dialog is shown: the document goes to GTK's
  // print-to-file printer and lands in that file (the window tests).
  explicit GtkPdfPrinter(RunOnMain run_on_main, std::optional<std::string> file_target = std::nullopt)
      : run_on_main_(std::move(run_on_main)), file_target_(std::move(file_target)) {}

  // Hands the request to the main thread and waits for the job's end; the
  // main thread itself never waits.
  tessel::Status print(const PrintRequest& request) override;

 private:
  RunOnMain run_on_main_;
  std::optional<std::string> file_target_;
};

}  // namespace quarn::print
