// For unit tests of dialogs that hold a rich text box on the happy-dom page:
// the 2-D canvas context the box measures and draws its text with (a fixed
// width per character), and the Option constructor its toolbar builds its
// choices with, both of which the test page lacks. Put back by
// `vi.restoreAllMocks` and `vi.unstubAllGlobals`.
import { vi } from "vitest";

export function stubTextCanvas(): void {
  const measured = (text: string) => ({ width: text.length * 6, actualBoundingBoxAscent: 8, actualBoundingBoxDescent: 2, fontBoundingBoxAscent: 9, fontBoundingBoxDescent: 3 });
  const context = new Proxy({} as Record<string | symbol, unknown>, {
    get: (target, key) => (key === "measureText" ? measured : key in target ? target[key] : () => undefined),
    set: (target, key, value) => ((target[key] = value), true),
  });
  vi.stubGlobal("Option", function (text = "", value = text) {
    const option = document.createElement("option");
    option.textContent = text;
    option.value = value;
    return option;
  });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(context as unknown as CanvasRenderingContext2D);
}
