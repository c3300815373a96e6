// Stand-ins for the page around an editor in tests and benchmarks: the page's
// settings, a UI that records prompts, menus and notices, and a recording log.
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { registerGeneralSettings, registerSettingGroups } from "../../platform/settings/general_settings";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { EditorLog, EditorUi, PromptRequest } from "../core/editor_services";

/** What the fake UI recorded. */
export class RecordingUi implements EditorUi {
  readonly prompts: PromptRequest[] = [];
  readonly answers: (string | null)[] = [];
  readonly menus: { ids: string[]; x: number; y: number }[] = [];
  readonly notices: [string, string][] = [];

  async prompt(request: PromptRequest): Promise<string | null> {
    this.prompts.push(request);
    return this.answers.shift() ?? null;
  }

  contextMenu(entries: { id: string }[], x: number, y: number): void {
    this.menus.push({ ids: entries.map((e) => e.id), x, y });
  }

  notify(kind: string, text: string): void {
    this.notices.push([kind, text]);
  }

  openToolWindow = (): never => {
    throw new Error("no tool windows in this test");
  };
}

export class RecordingLog implements EditorLog {
  readonly traces: string[] = [];
  readonly warnings: string[] = [];
  readonly errors: string[] = [];

  trace(message: string): void {
    this.traces.push(message);
  }

  warn(message: string): void {
    this.warnings.push(message);
  }

  error(message: string): void {
    this.errors.push(message);
  }
}

export function testSettings(): SettingsRegistry {
  const settings = new SettingsRegistry();
  registerSettingGroups(settings);
  registerGeneralSettings(settings, { languages: [{ id: "en", title: "English" }] });
  registerApplicationSettings(settings, { platform: "linux" });
  return settings;
}
