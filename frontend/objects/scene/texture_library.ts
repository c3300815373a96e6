// The plan's texture records as the texture manager takes them: each `Texture`
// record of a plan read (or of a pasted library) is registered under its name
// from its picture, replacing a user texture of that name whose picture
// differs; a built-in texture of that name is never replaced. Only PNG and
// JPEG data URLs of bounded length are taken: never a network address.
import type { PlanElement } from "../../document/elements/plan_element";
import { TextureElement } from "../../document/elements/texture_element";
import type { PlanTextureHooks } from "../../document/plan/plan_document";

/** The longest picture a record may carry (about 36 MB of image bytes in base64). */
export const MAX_RECORD_URL_LENGTH = 48 * 1024 * 1024;

const TAKEN = /^data:image\/(png|jpeg)[;,]/i;

/** What the library asks of the texture manager. */
export interface TextureRegistrar {
  /** The source the texture of that name was loaded from; none when there is no such texture. */
  srcOf(id: string): string | undefined;
  /** Whether the name is a built-in texture (a file of the texture folder or a generated one). */
  isBuiltIn(id: string): boolean;
  remove(id: string): void;
  loadUrl(id: string, src: string): void;
}

/** The record's picture when the library takes it: a PNG or JPEG data URL within the length bound. */
export function recordPicture(record: TextureElement): string | undefined {
  const url = record.dataUrl;
  return url.length <= MAX_RECORD_URL_LENGTH && TAKEN.test(url) ? url : undefined;
}

/** Registers every texture record with the manager; answers the names registered. */
export function registerTextureRecords(textures: TextureRegistrar, records: readonly PlanElement[]): string[] {
  const registered: string[] = [];
  for (const record of records) {
    if (!(record instanceof TextureElement) || record.name === "") continue;
    const picture = recordPicture(record);
    if (picture === undefined) {
      if (record.dataUrl !== "") console.warn(`The texture "${record.name}" of the plan is not a PNG or JPEG picture and was not loaded.`);
      continue;
    }
    if (textures.isBuiltIn(record.name)) continue;
    const current = textures.srcOf(record.name);
    if (current === picture) continue;
    if (current !== undefined) textures.remove(record.name);
    textures.loadUrl(record.name, picture);
    registered.push(record.name);
  }
  return registered;
}

/** The plan's hooks for the texture manager: a plan read registers its texture records. */
export function planTextureHooks(textures: TextureRegistrar): PlanTextureHooks {
  return { registerTextures: (records) => void registerTextureRecords(textures, records) };
}
