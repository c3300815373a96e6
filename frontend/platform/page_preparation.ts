// What every page of the application does before anything else: the
// document's root names whether a desktop host runs it ("desktop" or
// "browser" in its data-host), and uncaught errors are reported from then on.
import { installErrorReporter } from "./error_reporter";
import { hostInterface } from "./host_interface";

export function preparePage(): void {
  document.documentElement.dataset.host = hostInterface() ? "desktop" : "browser";
  installErrorReporter();
}
