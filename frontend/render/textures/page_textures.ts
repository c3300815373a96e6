// The page's texture store: generated textures drawn on the textures worker of
// the build, and the texture catalogue of the texture folder.
import { WORKER_FILES } from "../../platform/build_info";
import { loadTextureCatalogue } from "./texture_catalogue";
import { TextureStore } from "./texture_store";

export const TEXTURES_WORKER = "textures_worker";

/** A store drawing on the built textures worker (on the page when there is none), with the catalogue loading. */
export function createPageTextureStore(): { store: TextureStore; catalogueLoaded: Promise<void> } {
  const store = new TextureStore();
  store.drawing.setWorkerUrl(WORKER_FILES[TEXTURES_WORKER]);
  return { store, catalogueLoaded: loadTextureCatalogue(store) };
}
