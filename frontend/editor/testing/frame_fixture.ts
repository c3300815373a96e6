// An application frame for tests: the application, general, frame and view
// settings registered, a plan that knows the shipped track libraries (H0
// loaded), and a host element on the page.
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
  return new ApplicationFrame({ settings, plan, libraries, sessionElement: document.createElement("div"), host, platform: "other", overview: false });
}
