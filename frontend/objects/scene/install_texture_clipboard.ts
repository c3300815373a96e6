// Joins the texture library to a window's editor clipboard: copied elements
// carry the records of the user textures they use in a `Lib` record, and the
// records of a pasted `Lib` are registered with the texture manager before
// the pasted elements are added.
import type { VectorEditor } from "../../editor/core/vector_editor";
import { copiedTextureLibrary, registerPastedTextures, type TextureRegistrar } from "./texture_library";

export function installTextureClipboard(editor: VectorEditor, textures: TextureRegistrar): void {
  editor.callbacks.copiedLibrary = (elements) => copiedTextureLibrary(textures, elements, editor.model);
  editor.callbacks.pastedLibrary = (lib) => registerPastedTextures(textures, lib);
}
