// The simulation clock that drives the sun, moon, stars and animations: real
// time, a fixed time, or a running time that advances with each frame at a
// speed; stored in the plan ("animationCfg"); and the text of the clock display.
import type { Properties } from "../../document/plan/properties";
import { booleanField, newMap, numberField, textField } from "./property_fields";

export type ClockMode = "realtime" | "fixed" | "running";

export interface ClockRecord {
  mode: ClockMode;
  speed: number;
  /** Milliseconds since the epoch; none in "realtime". */
  timeMs: number | undefined;
  running: boolean;
}

/** Frame intervals longer than this are cut to it. */
export const MAX_FRAME_MS = 200;

export class SimulationClock {
  mode: ClockMode = "realtime";
  speed = 1;
  private fixedTime: number | undefined;
  running = false;

  constructor(private readonly now: () => number = () => Date.now()) {}

  /** The clock's time in milliseconds. */
  time(): number {
    return this.mode === "realtime" || this.fixedTime === undefined ? this.now() : this.fixedTime;
  }

  /** "realtime" jumps to now; the other modes start from the current time. */
  setMode(mode: ClockMode): void {
    const time = this.time();
    this.mode = mode;
    this.fixedTime = mode === "realtime" ? undefined : time;
    this.running = mode === "running";
  }

  setTime(timeMs: number): void {
    if (this.mode === "realtime") this.mode = "fixed";
    this.fixedTime = timeMs;
  }

  start(): void {
    if (this.mode !== "running") this.setMode("running");
    this.running = true;
  }

  stop(): void {
    this.running = false;
  }

  /** Advances a running clock by the frame interval (at most 200 ms) times the speed; answers the interval used. */
  advance(frameMs: number): number {
    const interval = Math.min(Math.max(0, frameMs), MAX_FRAME_MS);
    if (this.mode === "running" && this.running && this.fixedTime !== undefined) this.fixedTime += interval * this.speed;
    return interval;
  }

  record(): ClockRecord {
    return { mode: this.mode, speed: this.speed, timeMs: this.mode === "realtime" ? undefined : this.fixedTime, running: this.running };
  }

  restore(record: Partial<ClockRecord>): void {
    this.mode = record.mode === "fixed" || record.mode === "running" ? record.mode : "realtime";
    this.speed = record.speed !== undefined && Number.isFinite(record.speed) && record.speed > 0 ? record.speed : 1;
    this.fixedTime = this.mode === "realtime" ? undefined : (record.timeMs ?? this.now());
    this.running = this.mode === "running" && record.running === true;
  }
}

/**
 * The clock display while the clock runs: the time, with the date on a line
 * before it when it is not today, and " ×" + speed in "running" mode at another
 * speed than 1; empty while the clock does not run.
 */
export function clockDisplayText(clock: ClockRecord, timeMs: number, todayMs: number, locale?: string): string {
  if (!clock.running) return "";
  const at = new Date(timeMs);
  const today = new Date(todayMs);
  const time = at.toLocaleTimeString(locale, { hour: "2-digit", minute: "2-digit", second: "2-digit" });
  const sameDay = at.getFullYear() === today.getFullYear() && at.getMonth() === today.getMonth() && at.getDate() === today.getDate();
  const speed = clock.mode === "running" && clock.speed !== 1 ? ` ×${clock.speed}` : "";
  return `${sameDay ? "" : `${at.toLocaleDateString(locale)}\n`}${time}${speed}`;
}

/** The plan's "animationCfg": a missing mode is "realtime", a speed not above 0 is 1, running only when stored true. */
export function readClockRecord(properties: Properties): ClockRecord {
  const map = properties.valueOrDefault("animationCfg", "map");
  const mode = textField(map, "clockMode", "realtime");
  const speed = numberField(map, "speed", 1);
  const time = numberField(map, "timeMs", Number.NaN);
  return {
    mode: mode === "fixed" || mode === "running" ? mode : "realtime",
    speed: speed > 0 ? speed : 1,
    timeMs: Number.isFinite(time) ? time : undefined,
    running: booleanField(map, "running", false) === true,
  };
}

/** A copy of the plan's properties holding the clock as it is now as its start. */
export function propertiesWithClock(properties: Properties, clock: ClockRecord): Properties {
  const copy = properties.clone() as Properties;
  writeClockRecord(copy, clock);
  return copy;
}

/** Replaces "animationCfg" with the clock; the time only outside "realtime". */
export function writeClockRecord(properties: Properties, clock: ClockRecord): void {
  const map = newMap();
  map.silentSet("running", "b", clock.running);
  map.silentSet("clockMode", "s", clock.mode);
  map.silentSet("speed", "f", clock.speed);
  if (clock.mode !== "realtime" && clock.timeMs !== undefined) map.silentSet("timeMs", "f", clock.timeMs);
  properties.set("animationCfg", "map", map);
}
