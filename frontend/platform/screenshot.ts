// A screenshot of this window for feedback reports: the shell's capture of the
// web view, else a capture of the tab, else the largest visible canvas.
import { invokeCommand } from "./invoke";
import { payloadBytes } from "./tab_payload";

async function canvasPng(canvas: HTMLCanvasElement): Promise<Uint8Array | null> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
}

async function captureTab(): Promise<Uint8Array | null> {
  const media = navigator.mediaDevices;
  if (typeof media?.getDisplayMedia !== "function") return null;
  const stream = await media.getDisplayMedia({ video: true, preferCurrentTab: true } as DisplayMediaStreamOptions);
  try {
    const video = document.createElement("video");
    video.srcObject = stream;
    video.muted = true;
    await video.play();
    const canvas = document.createElement("canvas");
    canvas.width = video.videoWidth;
    canvas.height = video.videoHeight;
    canvas.getContext("2d")?.drawImage(video, 0, 0);
    return await canvasPng(canvas);
  } finally {
    stream.getTracks().forEach((track) => track.stop());
  }
}

function largestVisibleCanvas(): HTMLCanvasElement | null {
  let best: HTMLCanvasElement | null = null;
  let bestArea = 0;
  for (const canvas of Array.from(document.querySelectorAll("canvas"))) {
    const box = canvas.getBoundingClientRect();
    const area = box.width * box.height;
    if (area > bestArea && canvas.width > 0 && canvas.height > 0) {
      best = canvas;
      bestArea = area;
    }
  }
  return best;
}

/** PNG bytes of this window, or null when every way failed. */
export async function grabScreenshot(): Promise<Uint8Array | null> {
  try {
    const bytes = payloadBytes(await invokeCommand("capture_screenshot"));
    if (bytes && bytes.length > 0) return bytes;
  } catch (error) {
    console.warn("capture_screenshot failed:", error);
  }
  try {
    const bytes = await captureTab();
    if (bytes) return bytes;
  } catch (error) {
    console.warn("Capturing the tab failed:", error);
  }
  const canvas = largestVisibleCanvas();
  try {
    return canvas ? await canvasPng(canvas) : null;
  } catch {
    return null;
  }
}
