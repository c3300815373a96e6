// GTK 4 printing of a PDF document: a GtkPrintUnixDialog on a page setup of
// the request's size above the active window, then a GtkPrintJob whose
// source is the document, written to a temporary file first.
#include "quarn/print/gtk_pdf_printer.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <utility>

namespace quarn::print {
namespace {

using Done = std::function<void(tessel::Status)>;

// Takes over the error: the message is copied before the GError is freed, so the caller must not
// use its pointer afterwards. A null error is allowed and gives the fallback text.
std::string take_error(GError* error, const char* otherwise) {
  std::string text = error != nullptr ? error->message : otherwise;
  if (error != nullptr) g_error_free(error);
  return text;
}

GtkWindow* active_window() {
  GApplication* application = g_application_get_default();
  // Null is a usual answer here, also when no window is active; the dialog then simply has no
  // parent.
  if (application == nullptr || !GTK_IS_APPLICATION(application)) return nullptr;
  return gtk_application_get_active_window(GTK_APPLICATION(application));
}

// A portrait page of exactly the request's size, without margins: the PDF
// carries its own layout.
GtkPageSetup* page_setup_for(const PrintRequest& request) {
  // The caller owns the returned setup and must unref it.
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* paper = gtk_paper_size_new_custom("quarn-page", request.title.empty() ? "Page" : request.title.c_str(),
                                                  request.width_mm, request.height_mm, GTK_UNIT_MM);
  // The setup keeps its own copy of the paper size, which is why it can be freed on the next line.
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_paper_size_free(paper);
  // Portrait means the sizes are used as given, even for a wide page: 420 x 297 mm stays 420 mm
  // wide, while landscape would swap the two.
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
  return setup;
}

// The document in a temporary file, removed once the job is done.
struct Job {
  std::string title;
  std::string file;
  Done done;
  // An empty name means no file has been created yet, so there is nothing to remove.
  ~Job() {
    if (!file.empty()) g_unlink(file.c_str());
  }
};

// Sends the document to the printer; `done` runs on the main thread.
void send_job(const PrintRequest& request, GtkPrinter* printer, GtkPrintSettings* settings, GtkPageSetup* setup,
              Done done) {
  // Checked before anything is written; `done` has not been moved yet and can still be called
  // directly.
  if (!gtk_printer_accepts_pdf(printer)) {
    done(tessel::fail(std::string("the printer ") + gtk_printer_get_name(printer) + " does not take PDF documents"));
    return;
  }
  // The file name must stay empty here: the temporary Job is destroyed at the end of this
  // statement, and its destructor would remove a named file. From here on the callback belongs to
  // the job, and each early return below calls it once, then lets the job clean up.
  auto job = std::make_unique<Job>(Job{request.title, {}, std::move(done)});
  GError* error = nullptr;
  char* path = nullptr;
  const int fd = g_file_open_tmp("quarn-print-XXXXXX.pdf", &path, &error);
  if (fd < 0) {
    job->done(tessel::fail("cannot write the document for the printer: " + take_error(error, "no temporary folder")));
    return;
  }
  // Recorded before the first write, so that a failure from here on also removes the file.
  job->file = path;
  g_free(path);
  std::size_t written = 0;
  // One write may take only part of the data, so the loop goes on from where it stopped: of
  // 100,000 bytes, a first write of 65,536 leaves 34,464 for the next. An error or a zero result
  // ends the loop, and the size comparison below turns it into a failure.
  while (written < request.pdf.size()) {
    const ssize_t n = ::write(fd, request.pdf.data() + written, request.pdf.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (written != request.pdf.size()) {
    job->done(tessel::fail("cannot write the document for the printer"));
    return;
  }
  GtkPrintJob* print_job =
      gtk_print_job_new(request.title.empty() ? "Quarn 5" : request.title.c_str(), printer, settings, setup);
  if (!gtk_print_job_set_source_file(print_job, job->file.c_str(), &error)) {
    g_object_unref(print_job);
    job->done(tessel::fail(take_error(error, "the printer refused the document")));
    return;
  }
  // Sending is asynchronous, so the job is released to GTK: the first callback reports the
  // outcome, the second deletes the Job and with it the temporary file. Removing the file when
  // this function returns could take it from a transfer still under way.
  gtk_print_job_send(
      print_job,
      [](GtkPrintJob*, gpointer data, const GError* send_error) {
        auto* sent = static_cast<Job*>(data);
        // The error is const and stays GTK's, so it is only read here and not given to take_error,
        // which would free it.
        if (send_error != nullptr)
          sent->done(tessel::fail(send_error->message));
        else
          sent->done(tessel::ok_status());
      },
      job.release(), [](gpointer data) { delete static_cast<Job*>(data); });
  g_object_unref(print_job);
}

// The print dialog: Print sends the job, Cancel prints nothing.
void print_with_dialog(const PrintRequest& request, Done done) {
  // Returns as soon as the dialog is shown; `done` is called later, from the response handler or
  // from the print job it starts.
  GtkWidget* dialog =
      gtk_print_unix_dialog_new(request.title.empty() ? nullptr : request.title.c_str(), active_window());
  GtkPageSetup* setup = page_setup_for(request);
  gtk_print_unix_dialog_set_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), setup);
  g_object_unref(setup);
  // Keeps the paper size and orientation choices out of the dialog, as the request fixes both.
  gtk_print_unix_dialog_set_embed_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  struct Pending {
    PrintRequest request;
    Done done;
  };
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkWidget* widget, int response, gpointer data) {
                     // Takes ownership of the Pending, so the handler may run only once; each
                     // branch destroys the dialog, which rules out a second response.
                     std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                     auto* print_dialog = GTK_PRINT_UNIX_DIALOG(widget);
                     // Closing the window counts like Cancel, and both are answered as success:
                     // choosing not to print is no error.
                     if (response != GTK_RESPONSE_OK) {
                       gtk_window_destroy(GTK_WINDOW(widget));
                       pending->done(tessel::ok_status());
                       return;
                     }
                     GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print_dialog);
                     if (printer == nullptr) {
                       gtk_window_destroy(GTK_WINDOW(widget));
                       pending->done(tessel::fail("no printer was chosen"));
                       return;
                     }
                     // The dialog owns the printer and the page setup and drops them when
                     // destroyed, so both get a reference of their own first. The settings are a
                     // new object that is already the caller's and need only the unref at the end.
                     g_object_ref(printer);
                     GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(print_dialog);
                     GtkPageSetup* page =
                         GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(print_dialog)));
                     gtk_window_destroy(GTK_WINDOW(widget));
                     send_job(pending->request, printer, settings, page, std::move(pending->done));
                     g_object_unref(page);
                     g_object_unref(settings);
                     g_object_unref(printer);
                   }),
                   (new Pending{request, std::move(done)}));
  gtk_window_present(GTK_WINDOW(dialog));
}

// Without a dialog, to GTK's print-to-file printer.
void print_to_file(const PrintRequest& request, const std::string& file, Done done) {
  struct Search {
    PrintRequest request;
    std::string file;
    Done done;
    // Tells whether `done` has been moved into send_job, and so who has to answer the caller.
    bool found = false;
  };
  gtk_enumerate_printers(
      [](GtkPrinter* printer, gpointer data) -> gboolean {
        auto* search = static_cast<Search*>(data);
        // Returning FALSE moves on to the next printer. The test of `found` comes first because
        // `done` can be given away only once.
        if (search->found || !gtk_printer_is_virtual(printer) || !gtk_printer_accepts_pdf(printer)) return FALSE;
        search->found = true;
        GtkPrintSettings* settings = gtk_print_settings_new();
        char* uri = g_filename_to_uri(search->file.c_str(), nullptr, nullptr);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        g_free(uri);
        GtkPageSetup* setup = page_setup_for(search->request);
        send_job(search->request, printer, settings, setup, std::move(search->done));
        g_object_unref(setup);
        g_object_unref(settings);
        return TRUE;
      },
      new Search{request, file, std::move(done)},
      [](gpointer data) {
        // Runs when the enumeration is over, even if it offered no printer, and frees the Search.
        // When a printer was found, send_job has the callback and reports its own failures, so
        // nothing is answered here.
        std::unique_ptr<Search> search(static_cast<Search*>(data));
        if (!search->found) search->done(tessel::fail("there is no print-to-file printer"));
      },
      FALSE);
}

}  // namespace

// Blocks the calling thread until the job is answered, which with a dialog lasts as long as the
// user takes. It must not be called on the main thread, whose loop has to run for the dialog to
// respond.
tessel::Status GtkPdfPrinter::print(const PrintRequest& request) {
  auto finished = std::make_shared<std::promise<tessel::Status>>();
  std::future<tessel::Status> result = finished->get_future();
  // The target is copied into the closure on the calling thread, so the main thread does not read
  // the member.
  run_on_main_([request, finished, file = file_target_] {
    Done done = [finished](tessel::Status status) { finished->set_value(std::move(status)); };
    if (file)
      print_to_file(request, *file, std::move(done));
    else
      print_with_dialog(request, std::move(done));
  });
  // Gives up this thread's share of the promise, leaving the closure and the callback as its
  // holders. If they are destroyed unanswered, the promise breaks and get() throws the
  // future_error caught below; with this share kept, the wait would never end.
  finished.reset();
  try {
    return result.get();
  } catch (const std::future_error&) {
    return tessel::fail("the main thread dropped the print job");
  }
}

}  // namespace quarn::print
