// Drawing generated textures: on the textures worker when one is available, on
// the page otherwise, with the job map, the worker's failure rules and the
// drawing statistics per place.
import { generateTexture, type GeneratedImage } from "./generators/generators";
import type { DrawRequest, WorkerReply } from "./textures_worker_protocol";

export type DrawingPlace = "worker" | "main";

/** What the drawing needs of a dedicated worker. */
export interface TextureWorker {
  postMessage(message: DrawRequest): void;
  terminate(): void;
  addEventListener(type: "message" | "error" | "messageerror", listener: (event: MessageEvent<WorkerReply> | Event) => void): void;
}

export type WorkerFactory = (url: string) => TextureWorker;

interface PendingJob {
  id: string;
  done: (image: GeneratedImage | undefined) => void;
  started: number;
}

interface PlaceStats {
  drawn: number;
  totalMs: number;
  longestMs: number;
  failed: number;
}

const now = () => (typeof performance !== "undefined" ? performance.now() : Date.now());

function browserWorkerFactory(): WorkerFactory | undefined {
  if (typeof Worker === "undefined") return undefined;
  return (url) => new Worker(url, { type: "module", name: "textures" }) as unknown as TextureWorker;
}

export class TextureDrawing {
  private url: string | undefined;
  private worker: TextureWorker | undefined;
  private failed = false;
  private nextJob = 1;
  private readonly pending = new Map<number, PendingJob>();
  private readonly stats: Record<DrawingPlace, PlaceStats> = {
    worker: { drawn: 0, totalMs: 0, longestMs: 0, failed: 0 },
    main: { drawn: 0, totalMs: 0, longestMs: 0, failed: 0 },
  };

  constructor(
    private readonly makeWorker: WorkerFactory | undefined = browserWorkerFactory(),
    private readonly warn: (...values: unknown[]) => void = (...v) => console.warn(...v),
  ) {}

  /** A new URL terminates the running worker and draws its pending jobs on the page. */
  setWorkerUrl(url: string | undefined): void {
    if (url === this.url) return;
    this.url = url;
    if (this.worker) {
      this.worker.terminate();
      this.worker = undefined;
      this.drawPendingOnPage();
    }
  }

  /** "worker" while textures are drawn off the main thread, else "main". */
  place(): DrawingPlace {
    return this.workerAvailable() ? "worker" : "main";
  }

  private workerAvailable(): boolean {
    return this.url !== undefined && this.makeWorker !== undefined && !this.failed;
  }

  /** Draws the texture of a "gen:" id and calls back with the picture, or none. */
  draw(id: string, done: (image: GeneratedImage | undefined) => void): void {
    const worker = this.workerAvailable() ? this.startedWorker() : undefined;
    if (!worker) {
      this.drawOnPage(id, done);
      return;
    }
    const job = this.nextJob++;
    this.pending.set(job, { id, done, started: now() });
    worker.postMessage({ t: "draw", job, id });
  }

  private startedWorker(): TextureWorker | undefined {
    if (this.worker) return this.worker;
    try {
      const worker = this.makeWorker!(this.url!);
      worker.addEventListener("message", (event) => this.answer((event as MessageEvent<WorkerReply>).data));
      worker.addEventListener("error", () => this.workerFailed());
      worker.addEventListener("messageerror", () => this.workerFailed());
      this.worker = worker;
      return worker;
    } catch (error) {
      this.warn("textures worker could not be started:", error);
      this.failed = true;
      return undefined;
    }
  }

  private answer(reply: WorkerReply): void {
    if (reply.job === undefined) {
      this.workerFailed();
      return;
    }
    const job = this.pending.get(reply.job);
    if (!job) return;
    this.pending.delete(reply.job);
    const elapsed = now() - job.started;
    if (reply.t === "error") {
      this.count("worker", elapsed, false);
      job.done(undefined);
      return;
    }
    this.count("worker", elapsed, true);
    job.done({ width: reply.width, height: reply.height, channels: reply.channels, bytes: reply.samples });
  }

  /** No further worker is made; its pending jobs are drawn on the page. */
  private workerFailed(): void {
    this.failed = true;
    this.worker?.terminate();
    this.worker = undefined;
    this.drawPendingOnPage();
  }

  private drawPendingOnPage(): void {
    const jobs = [...this.pending.values()];
    this.pending.clear();
    for (const job of jobs) this.drawOnPage(job.id, job.done);
  }

  private drawOnPage(id: string, done: (image: GeneratedImage | undefined) => void): void {
    const started = now();
    let image: GeneratedImage | undefined;
    try {
      image = generateTexture(id);
    } catch (error) {
      this.warn("texture generator failed:", id, error);
    }
    this.count("main", now() - started, image !== undefined);
    done(image);
  }

  private count(place: DrawingPlace, ms: number, ok: boolean): void {
    const s = this.stats[place];
    if (!ok) {
      s.failed += 1;
      return;
    }
    s.drawn += 1;
    s.totalMs += ms;
    s.longestMs = Math.max(s.longestMs, ms);
  }

  /** "Textures [<place>]: <n> drawn, <ms> ms (max <ms>)" and ", <n> failed" per place that drew anything. */
  statistics(): string[] {
    const lines: string[] = [];
    for (const place of ["worker", "main"] as const) {
      const s = this.stats[place];
      if (s.drawn === 0 && s.failed === 0) continue;
      let line = `Textures [${place}]: ${s.drawn} drawn, ${Math.round(s.totalMs)} ms (max ${Math.round(s.longestMs)})`;
      if (s.failed > 0) line += `, ${s.failed} failed`;
      lines.push(line);
    }
    return lines;
  }

  /** Ends the worker; pending jobs are answered with no picture. */
  destroy(): void {
    this.worker?.terminate();
    this.worker = undefined;
    const jobs = [...this.pending.values()];
    this.pending.clear();
    for (const job of jobs) job.done(undefined);
  }
}
