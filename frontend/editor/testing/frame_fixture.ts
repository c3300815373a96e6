// An application frame for tests: the application, general, frame and view
// settings registered, a plan that knows the shipped track libraries (H0
// loaded), and a host element on the page. A frame listens for keys on the
// document for as long as the page lives, and the worker's later test files
// share that document: a file that makes frames retires them when it ends
// (`afterAll(retireFrames)`), so that they take none of those files' keys.
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { registerGeneralSettings } from "../../platform/settings/general_settings";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { PlanDocument } from "../../document/plan/plan_document";
import { PlanModel } from "../../document/plan/plan_model";
import { PlanLibraryStore } from "../../track/library/plan_library_store";
import { ApplicationFrame } from "../frame/application_frame";
import { registerFrameSettings } from "../frame/frame_settings";
import { registerViewSettings } from "../views/graphics_quality";
import { h0Libraries } from "./track_fixture";

const made: ApplicationFrame[] = [];

/** Tells every frame made so far that a modal layer lies above it: its keyboard takes no more keys. */
export function retireFrames(): void {
  for (const frame of made.splice(0)) frame.keyboard.layerPosition = () => "modal-above";
}

export async function h0Frame(): Promise<ApplicationFrame> {
  const libraries = await h0Libraries();
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  registerGeneralSettings(settings, { languages: [] });
  registerFrameSettings(settings);
  registerViewSettings(settings);
  const model = new PlanModel({ data: new Map([["modules", libraries]]) });
  const plan = new PlanDocument(model, { libraries: new PlanLibraryStore(libraries) });
  const host = document.createElement("div");
  document.body.append(host);
  const frame = new ApplicationFrame({ settings, plan, libraries, sessionElement: document.createElement("div"), host, platform: "other", overview: false });
  made.push(frame);
  return frame;
}
