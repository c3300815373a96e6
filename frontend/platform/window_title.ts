// Keeps the host window's title equal to the document title.
import { hostInterface } from "./host_interface";

/** Sets the window title now and on every change of the document head; the disconnect function stops it. */
export function linkWindowTitle(): () => void {
  const win = hostInterface()?.window;
  if (typeof win?.setTitle !== "function") return () => {};
  const update = () => {
    try {
      win.setTitle!(document.title).catch((error) => console.warn("Failed to set the window title:", error));
    } catch (error) {
      console.warn("Failed to set the window title:", error);
    }
  };
  const observer = new MutationObserver(update);
  observer.observe(document.head, { subtree: true, childList: true, characterData: true });
  update();
  return () => observer.disconnect();
}
