// Registers the track element types over the kept elements the document
// layer starts them as; the page calls this right after the document layer
// registered its table.
import type { ElementRegistry } from "../document/elements/element_registry";
import { ModuleElement } from "./model/module_element";
import { Rail } from "./model/rail";
import { TrackProfile } from "./model/track_profile";
import { BezSeg, CSeg, LSeg } from "./model/track_segments";
import { registerTrackAnnotation } from "./drawing/track_annotation";
import { RefExt } from "./placed/ref_ext";

export function registerTrackElementTypes(registry: ElementRegistry): void {
  registry.register("Module", () => new ModuleElement());
  registry.register("Rail", () => new Rail());
  registry.register("Profile", () => new TrackProfile());
  registry.register("LSeg", () => new LSeg());
  registry.register("CSeg", () => new CSeg());
  registry.register("BezSeg", () => new BezSeg());
  registry.register("RefExt", () => new RefExt());
  registerTrackAnnotation(registry);
}
