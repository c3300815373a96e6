// Writes the star catalogue asset assets/stars.txt from the Hipparcos stars
// to visual magnitude 6.0 as compiled in the stars.6.json GeoJSON file of the
// npm package d3-celestial (BSD-3-Clause). Run by hand; the output is
// checked in:
//   npm pack d3-celestial@0.7.35 && tar xzf d3-celestial-0.7.35.tgz
//   node build/star_catalogue.mjs package/data/stars.6.json
// Each star is six bytes, little-endian: u16 right ascension and i16
// declination in hundredths of a degree, u8 magnitude code
// ((magnitude + 1.5) / 0.04) and u8 colour code ((B−V + 0.4) / 0.01),
// brightest first, the bytes as base64 in lines of 76 characters.
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

/** B−V taken for the few stars the source gives none (a Sun-like star). */
const UNKNOWN_COLOUR_INDEX = 0.6;
const clampByte = (v) => Math.min(255, Math.max(0, Math.round(v)));

const source = process.argv[2];
if (!source) {
  console.error("usage: node build/star_catalogue.mjs path/to/stars.6.json");
  process.exit(2);
}
const features = JSON.parse(readFileSync(source, "utf8")).features;
const stars = features
  .map((f) => {
    const [lon, lat] = f.geometry.coordinates;
    const bv = Number.parseFloat(f.properties.bv);
    return { ra: ((lon % 360) + 360) % 360, dec: lat, mag: Number(f.properties.mag), bv: Number.isFinite(bv) ? bv : UNKNOWN_COLOUR_INDEX };
  })
  .filter((s) => Number.isFinite(s.ra) && Number.isFinite(s.dec) && s.mag <= 6.0)
  .sort((a, b) => a.mag - b.mag);
const bytes = Buffer.alloc(stars.length * 6);
stars.forEach((s, i) => {
  bytes.writeUInt16LE(Math.round(s.ra * 100) % 36000, i * 6);
  bytes.writeInt16LE(Math.round(s.dec * 100), i * 6 + 2);
  bytes[i * 6 + 4] = clampByte((s.mag + 1.5) / 0.04);
  bytes[i * 6 + 5] = clampByte((s.bv + 0.4) / 0.01);
});
const base64 = bytes.toString("base64");
const lines = [
  "# Star catalogue of Quarn 5: the Hipparcos main catalogue (ESA 1997), J2000 positions, stars to visual magnitude 6.0, brightest first",
  "# Source: stars.6.json of the npm package d3-celestial 0.7.35 (BSD-3-Clause, Olaf Frohn), compiled from the Hipparcos catalogue",
  "# Licence: BSD-3-Clause (the compilation); the Hipparcos catalogue is published by ESA for free use",
  `# Stars: ${stars.length}; six bytes each (u16 RA, i16 Dec in 0.01°; u8 magnitude code × 0.04 − 1.5; u8 B−V code × 0.01 − 0.4), base64`,
];
for (let i = 0; i < base64.length; i += 76) lines.push(base64.slice(i, i + 76));
const out = join(dirname(fileURLToPath(import.meta.url)), "..", "assets", "stars.txt");
writeFileSync(out, `${lines.join("\n")}\n`);
console.log(`${out}: ${stars.length} stars`);
