// real48: the 6-byte floating-point numbers of the oldest binary plans.
// Byte 0 is the exponent biased by 129; bytes 5 (bits 6..0) down to 1 hold the
// fraction below an implied leading one, most significant first; bit 7 of
// byte 5 is the sign.

/** The value of six real48 bytes. */
export function readReal48(bytes: Uint8Array): number {
  const b0 = bytes[0]!;
  let fraction = 0;
  let weight = 1 / 128;
  // Byte 5 carries the seven highest fraction bits.
  fraction += (bytes[5]! & 0x7f) * weight;
  for (let i = 4; i >= 1; i--) {
    weight /= 256;
    fraction += bytes[i]! * weight;
  }
  if (fraction === 0 && b0 === 0) return 0;
  const magnitude = (1 + fraction) * 2 ** (b0 - 129);
  return (bytes[5]! & 0x80) !== 0 ? -magnitude : magnitude;
}
