// Entry of the print-preview window's own bundle. The window has 1.5 s from its
// creation to ask the opening page for the printable document, then prints it
// and closes: it loads none of the application, whose bundle alone took longer
// than that to start on a loaded machine (the print then went to the system
// browser instead).
import { preparePage } from "./platform/page_preparation";
import { runPrintWindow } from "./platform/print_window";

preparePage();
void runPrintWindow();
