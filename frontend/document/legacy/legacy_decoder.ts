// Decoding a binary plan of product versions 1 to 3: the version is chosen by
// the first bytes, the reader of that version turns the file into elements
// and layers. Nothing is changed on failure: the caller adds the result to a
// plan only when decoding succeeded.
import { ByteStream, LegacyPlanError } from "./byte_stream";
import { LegacyElements, type LegacyDecodeOptions, type LegacyPlan } from "./legacy_plan";
import { readVersion1 } from "./version1_reader";
import { readVersion2 } from "./version2_reader";
import { readVersion3 } from "./version3_reader";

const PREFIX_LENGTH = 19;

/** Decodes the bytes of a binary plan; throws a `LegacyPlanError` with the text to show on failure. */
export async function decodeLegacyPlan(bytes: Uint8Array, options: LegacyDecodeOptions): Promise<LegacyPlan> {
  const stream = new ByteStream(bytes);
  const prefix = stream.fixedString(Math.min(PREFIX_LENGTH, bytes.length));
  console.log("guessing quarn plan version", prefix);
  stream.seek(0);
  const make = new LegacyElements(options);
  if (prefix.startsWith("This is a TRAKOLIN")) return readVersion1(stream, make);
  if (prefix.startsWith("This is a QUARN 2")) return readVersion2(stream, make);
  if (prefix.startsWith("This is a QUARN 3")) return readVersion3(stream, make);
  throw new LegacyPlanError("unsupported format");
}
