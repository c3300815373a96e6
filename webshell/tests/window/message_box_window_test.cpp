// The GTK message box on a real display (run under xvfb-run): every way it
// can go answers its caller exactly once, and a box destroyed with its
// parent window answers as failed instead of leaving the caller waiting.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtk/message_box.h"

namespace {

struct Answers {
  std::vector<tessel::Result<bool>> got;
};

void turn_main_loop() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

struct Case {
  std::string name;
  bool with_cancel;
  // Ends the box: a response, or the parent window going.
  std::function<void(GtkWindow* parent, GtkWidget* box)> end;
  std::optional<bool> answer;  // none: a failure
};

TEST(MessageBoxWindowTest, AnswersOnceHoweverTheBoxGoes) {
  ASSERT_TRUE(gtk_init_check()) << "needs a display";
  const std::vector<Case> cases = {
      {"Ok", true, [](GtkWindow*, GtkWidget* box) { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK); }, true},
      {"Cancel", true, [](GtkWindow*, GtkWidget* box) { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL); }, false},
      {"closed by the window manager", false,
       [](GtkWindow*, GtkWidget* box) { gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT); }, false},
      {"parent window destroyed", true, [](GtkWindow* parent, GtkWidget*) { gtk_window_destroy(parent); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtkWindow* parent = GTK_WINDOW(gtk_window_new());
    gtk_window_present(parent);
    Answers answers;
    webshell::MessageOptions options;
    options.message = "Discard the changes?";
    options.with_cancel = c.with_cancel;
    GtkWidget* box = webshell::gtk_dialogs::show_message(parent, options, [&answers](tessel::Result<bool> answer) {
      answers.got.push_back(std::move(answer));
    });
    turn_main_loop();
    EXPECT_TRUE(answers.got.empty()) << "answered before the box went";
    c.end(parent, box);
    turn_main_loop();
    ASSERT_EQ(answers.got.size(), 1u);
    if (c.answer) {
      ASSERT_TRUE(answers.got[0].ok()) << answers.got[0].error();
      EXPECT_EQ(*answers.got[0], *c.answer);
    } else {
      ASSERT_FALSE(answers.got[0].ok());
      EXPECT_EQ(answers.got[0].error(), "message: the message box was closed without an answer");
    }
    if (c.answer) gtk_window_destroy(parent);
    turn_main_loop();
    EXPECT_EQ(answers.got.size(), 1u) << "answered again when the parent went";
  }
}

}  // namespace
