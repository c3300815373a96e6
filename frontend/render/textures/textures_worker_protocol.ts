// The messages between the page and the textures worker, and the worker's answer
// to one drawing job (the worker bundle only wires this to its message port).
import { generateTexture } from "./generators/generators";

export interface DrawRequest {
  t: "draw";
  /** Counting from 1. */
  job: number;
  id: string;
}

export interface DrawResult {
  t: "result";
  job: number;
  width: number;
  height: number;
  channels: 3 | 4;
  /** The pixel bytes, transferred. */
  samples: Uint8Array;
}

/** An error without a job number means the worker itself failed. */
export interface DrawError {
  t: "error";
  job?: number;
  msg: string;
}

export type WorkerReply = DrawResult | DrawError;

export const WORKER_FAILED = "texture worker failed";

function isDrawRequest(data: unknown): data is DrawRequest {
  const d = data as Partial<DrawRequest> | null;
  return typeof d === "object" && d !== null && d.t === "draw" && typeof d.job === "number" && typeof d.id === "string";
}

/** The reply to one message and the buffers to transfer with it. */
export function answerDrawRequest(data: unknown): { reply: WorkerReply; transfer: ArrayBuffer[] } {
  if (!isDrawRequest(data)) return { reply: { t: "error", msg: WORKER_FAILED }, transfer: [] };
  try {
    const image = generateTexture(data.id);
    if (!image) return { reply: { t: "error", job: data.job, msg: `no generator for ${data.id}` }, transfer: [] };
    const reply: DrawResult = { t: "result", job: data.job, width: image.width, height: image.height, channels: image.channels, samples: image.bytes };
    return { reply, transfer: [image.bytes.buffer as ArrayBuffer] };
  } catch (error) {
    return { reply: { t: "error", job: data.job, msg: error instanceof Error ? error.message : WORKER_FAILED }, transfer: [] };
  }
}
