// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { installTranslator } from "../../platform/i18n/page_translator";
import { Translator, type TranslationFetch } from "../../platform/i18n/translator";
import { barSpeed, DrivingBar } from "./driving_bar";

describe("the driving bar's speed", () => {
  const cases: [number, string, boolean][] = [
    [-5, "5 km/h", true],
    [-0.005, "0 km/h", false],
    [-0.011, "0 km/h", true],
    [78.27, "78 km/h", false],
    [Number.NaN, "0 km/h", false],
  ];
  it.each(cases)("%d km/h reads %s, reverse mark %s", (kmh, text, reverse) => {
    expect(barSpeed(kmh)).toEqual({ text, reverse });
  });
});

describe("the driving bar's texts", () => {
  afterEach(() => installTranslator(null));

  it("follow a language change on relabel, in the same buttons", async () => {
    const german = {
      app: {
        "train-panel/stop": { text: "Zug anhalten" },
        "driving-bar/free": { text: "Manuell" },
        "driving-bar/free-hint": { text: "Manuell: Signale werden nur gemeldet" },
        "driving-bar/signals": { text: "Signale" },
      },
    };
    const files: Record<string, unknown> = { "i18n/config.json": { languageConfig: "map.json" }, "i18n/map.json": { en: "en.json", de: "de.json" }, "i18n/de.json": german };
    const serve: TranslationFetch = async (url) => (files[url] === undefined ? new Response("", { status: 404 }) : new Response(JSON.stringify(files[url])));
    const translator = new Translator(serve);
    installTranslator(translator);
    const noop = () => {};
    const bar = new DrivingBar({ stop: noop, toggleHeadlight: noop, switchAhead: noop, backToStart: noop, setDriveMode: noop, hide: noop });
    const shown = () => {
      const free = bar.element.querySelector<HTMLElement>(".driving-bar-mode.free")!;
      return [bar.element.querySelector(".driving-bar-stop")!.textContent, free.textContent, free.title, bar.element.querySelector<HTMLElement>(".drive-mode-pair")!.title];
    };
    expect(shown()).toEqual(["Stop train", "Manual", "Manual: signals are only reported, not obeyed", "Signals"]);
    const stop = bar.element.querySelector(".driving-bar-stop");
    await translator.setLanguage("de");
    bar.relabel();
    expect(shown()).toEqual(["Zug anhalten", "Manuell", "Manuell: Signale werden nur gemeldet", "Signale"]);
    expect(bar.element.querySelector(".driving-bar-stop")).toBe(stop);
  });
});
