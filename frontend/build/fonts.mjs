// The fonts the page ships: Liberation Sans (metric-compatible with the
// default family of stored texts) and Noto Sans CJK as the fallback for CJK
// text, copied from the system's font packages into the served tree with
// their licence texts. A missing file fails the build with what to install.
import { copyFileSync, existsSync, mkdirSync } from "node:fs";
import { basename, join } from "node:path";

export const SHIPPED_FONTS = [
  { file: "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", package: "fonts-liberation2" },
  { file: "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", package: "fonts-liberation2" },
  { file: "/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf", package: "fonts-liberation2" },
  { file: "/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf", package: "fonts-liberation2" },
  { file: "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", package: "fonts-noto-cjk" },
];

const LICENCES = [
  { file: "/usr/share/doc/fonts-liberation2/copyright", name: "LICENSE-LiberationSans.txt", package: "fonts-liberation2" },
  { file: "/usr/share/doc/fonts-noto-cjk/copyright", name: "LICENSE-NotoSansCJK.txt", package: "fonts-noto-cjk" },
];

/** Copies the fonts into dist/fonts; answers an error text for the first missing file, else undefined. */
export function copyFonts(dist) {
  const target = join(dist, "fonts");
  mkdirSync(target, { recursive: true });
  for (const { file, package: name } of SHIPPED_FONTS) {
    if (!existsSync(file)) return `font ${file} is missing; install the Debian package ${name} (apt-get install -y ${name})`;
    copyFileSync(file, join(target, basename(file)));
  }
  for (const { file, name, package: pkg } of LICENCES) {
    if (!existsSync(file)) return `the licence of the shipped font ${file} is missing; reinstall the Debian package ${pkg}`;
    copyFileSync(file, join(target, name));
  }
  return undefined;
}
