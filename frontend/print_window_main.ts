// Entry of the print-preview window's own bundle. The window has 1.5 s from its
// creation to ask the opening page for the printable document, then prints it
// and closes: it loads none of the application, whose bundle alone took longer
// than that to start on a loaded machine (the print then went to the system
// browser instead).
import { installErrorReporter } from "./platform/error_reporter";
import { hostInterface } from "./platform/host_interface";
import { runPrintWindow } from "./platform/print_window";

document.documentElement.dataset.host = hostInterface() ? "desktop" : "browser";
installErrorReporter();
void runPrintWindow();
