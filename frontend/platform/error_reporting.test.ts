// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { reportError, setErrorReporter } from "./core/report_error";
import { createErrorReporter, type ErrorReport } from "./error_reporter";
import { showStartupBanner, startupErrorText, STARTUP_BANNER_ID } from "./startup_banner";

afterEach(() => {
  vi.restoreAllMocks();
  setErrorReporter(null);
  document.body.replaceChildren();
});

function errorEvent(message: string): ErrorEvent {
  return new ErrorEvent("error", { message, filename: "https://app/main.js", lineno: 3, colno: 7, error: new Error(message) });
}

describe("the window-error reporter", () => {
  it("sends errors 1 and 2 at once, holds a third within 10 s and sends one after 10 s", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    let now = 1_000;
    const sent: ErrorReport[] = [];
    const report = createErrorReporter({ send: (r) => sent.push(r), now: () => now, pageUrl: () => "app://index.html" });
    report(errorEvent("one"));
    now += 100;
    report(errorEvent("two"));
    now += 9_000;
    report(errorEvent("three"));
    expect(log).toHaveBeenCalledWith("not sending error to server");
    now += 1_000;
    report(errorEvent("four"));
    expect(sent.map((r) => r.message)).toEqual(["one", "two", "four"]);
    expect(sent[0]).toMatchObject({ pageUrl: "app://index.html", url: "https://app/main.js", line: 3, column: 7 });
    expect(sent[0]!.error).toContain("Error: one");
  });

  it("leaves out what an event does not carry", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const sent: ErrorReport[] = [];
    createErrorReporter({ send: (r) => sent.push(r), pageUrl: () => "p" })(new ErrorEvent("error", { message: "bare" }));
    expect(sent).toEqual([{ pageUrl: "p", message: "bare" }]);
  });
});

describe("reportError", () => {
  it("logs the context and element and hands the error to the reporter", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const seen: unknown[][] = [];
    setErrorReporter((...args) => void seen.push(args));
    const failure = new Error("broken");
    reportError("rebuild", failure, "el-7");
    reportError("save", failure);
    expect(error).toHaveBeenCalledWith("[rebuild] element el-7", failure);
    expect(error).toHaveBeenCalledWith("[save]", failure);
    expect(seen).toEqual([["rebuild", failure, "el-7"], ["save", failure, undefined]]);
  });

  it("survives a failing reporter", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    setErrorReporter(() => {
      throw new Error("reporter down");
    });
    reportError("x", "y");
    expect(error).toHaveBeenLastCalledWith("[error reporter failed]", expect.any(Error));
  });
});

describe("the start-up failure banner", () => {
  it("shows one banner with the error as text and removes it on Dismiss", () => {
    const error = new TypeError('plan "<b>x</b>" broke');
    const banner = showStartupBanner(error);
    showStartupBanner(new Error("second"));
    expect(document.querySelectorAll(`#${STARTUP_BANNER_ID}`)).toHaveLength(1);
    expect(banner.querySelector("b")).toBeNull();
    expect(banner.querySelector("pre")!.textContent).toContain('TypeError: plan "<b>x</b>" broke');
    expect(banner.style.zIndex).toBe("2147483647");
    banner.querySelector("button")!.click();
    expect(document.getElementById(STARTUP_BANNER_ID)).toBeNull();
  });

  it("writes the name and message before a stack that lacks them", () => {
    const error = new Error("lost");
    error.stack = "at somewhere (x.js:1:1)";
    expect(startupErrorText(error)).toBe("Error: lost\nat somewhere (x.js:1:1)");
    error.stack = "Error: lost\n    at x";
    expect(startupErrorText(error)).toBe("Error: lost\n    at x");
    expect(startupErrorText("plain")).toBe("plain");
  });
});
