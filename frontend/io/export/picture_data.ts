// Pictures as data addresses for the files that carry their pictures
// themselves (SVG, the printable HTML): texture names read through the
// texture store's address, fetched and encoded.
import { encodeBase64 } from "../../platform/core/base64";
import { contentTypeFor } from "../../platform/core/paths";

/** A picture's address as a data URI: as it stands, or fetched (the page's own assets, blob addresses); none when it cannot be had. */
export async function pictureDataAddress(source: string | undefined): Promise<string | undefined> {
  if (source === undefined || source.startsWith("data:")) return source;
  try {
    const response = await fetch(source);
    if (!response.ok) return undefined;
    const bytes = new Uint8Array(await response.arrayBuffer());
    return `data:${response.headers.get("content-type") ?? contentTypeFor(source)};base64,${encodeBase64(bytes)}`;
  } catch (error) {
    console.warn("The picture could not be read:", source.slice(0, 80), error);
    return undefined;
  }
}

/**
 * The data addresses of the pictures drawn by a name (a texture's, through
 * `address`), by that name; those with no address or that cannot be read are
 * left out (they draw as nothing).
 */
export async function namedPictureData(sources: Iterable<string>, address: (texture: string) => string | undefined): Promise<Map<string, string>> {
  const named = [...new Set(sources)].filter((source) => !/^data:/i.test(source));
  const found = await Promise.all(named.map(async (name) => [name, await pictureDataAddress(address(name))] as const));
  return new Map(found.filter((entry): entry is readonly [string, string] => entry[1] !== undefined));
}
