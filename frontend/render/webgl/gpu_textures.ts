// Uploading images to WebGL: surface textures from the texture store (drawn into
// a canvas with power-of-two sides, 2 to 1024, mipmapped and repeating) and the
// generated environment cube map.
import type { CubeLevel } from "../shading/environment_cube";
import type { TextureImage } from "../textures/texture_host";

const MIN_SIDE = 2;
const MAX_SIDE = 1024;

/** The next power of two of a side, within 2..1024. */
export function powerOfTwoSide(side: number): number {
  let size = MIN_SIDE;
  while (size < side && size < MAX_SIDE) size *= 2;
  return size;
}

export function uploadSurfaceTexture(gl: WebGLRenderingContext, image: TextureImage, createCanvas: (w: number, h: number) => HTMLCanvasElement | OffscreenCanvas): WebGLTexture | undefined {
  const width = powerOfTwoSide(image.width);
  const height = powerOfTwoSide(image.height);
  const canvas = createCanvas(width, height);
  const context = canvas.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!context) return undefined;
  context.drawImage(image, 0, 0, width, height);
  const texture = gl.createTexture();
  if (!texture) return undefined;
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, canvas as TexImageSource);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.REPEAT);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.REPEAT);
  gl.generateMipmap(gl.TEXTURE_2D);
  gl.bindTexture(gl.TEXTURE_2D, null);
  return texture;
}

export function uploadEnvironmentCube(gl: WebGLRenderingContext, levels: readonly CubeLevel[]): WebGLTexture | undefined {
  const texture = gl.createTexture();
  if (!texture) return undefined;
  gl.bindTexture(gl.TEXTURE_CUBE_MAP, texture);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  levels.forEach((level, index) => {
    level.faces.forEach((face, f) => {
      gl.texImage2D(gl.TEXTURE_CUBE_MAP_POSITIVE_X + f, index, gl.RGBA, level.size, level.size, 0, gl.RGBA, gl.UNSIGNED_BYTE, face);
    });
  });
  gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
  gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.bindTexture(gl.TEXTURE_CUBE_MAP, null);
  return texture;
}
