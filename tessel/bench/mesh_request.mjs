// The request of the benchmark scripts: a JSON header (the operation) and the
// meshes, each with no properties, in the module's binary request form.

/** `meshes` holds { positions, triangles }: x y z per vertex, three vertex indices per triangle. */
export function meshRequest(header, meshes) {
  const h = Buffer.from(header, 'utf8');
  let size = 12 + h.length + 12;
  for (const m of meshes) size += 16 + 2 + m.triangles.length * 4 + m.positions.length * 8;
  const b = Buffer.alloc(size);
  let at = 0;
  const u32 = (v) => { b.writeUInt32LE(v, at); at += 4; };
  b.write('MOPR', 0, 'latin1');
  at = 4;
  u32(1);
  u32(h.length);
  h.copy(b, at);
  at += h.length;
  b.write('MMSH', at, 'latin1');
  at += 4;
  u32(1);
  u32(meshes.length);
  for (const m of meshes) {
    u32(0);
    u32(m.positions.length / 3);
    u32(m.triangles.length / 3);
    u32(2);
    b.write('[]', at, 'latin1');
    at += 2;
    for (const i of m.triangles) u32(i);
    for (const c of m.positions) { b.writeDoubleLE(c, at); at += 8; }
  }
  if (at !== size) throw new Error(`request size ${at} != ${size}`);
  return b;
}
