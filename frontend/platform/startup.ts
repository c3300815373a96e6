// Page start-up: runs once when the page has loaded.
import { hostInterface } from "./host_interface";

export async function startPage(): Promise<void> {
  const host = hostInterface();
  document.documentElement.dataset.host = host ? "desktop" : "browser";
  document.body.classList.add("quarn-ready");
}
