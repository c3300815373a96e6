// The clock rows of the "Environment" window: the clock's mode, its date and
// time in this computer's time zone, storing the clock as the plan's start
// and going back to it, and whether the environment follows the running
// simulation time. The clock is the view's live state: changing it is no
// step of the plan's history; storing it as the start is.
import type { SimulationClock, ClockMode } from "../views/simulation_clock";
import type { Choices, EnvironmentRows } from "./environment_rows";

export const CLOCK_CHOICES: Choices<ClockMode> = [
  ["realtime", "environment/clock-realtime", "Real time"],
  ["fixed", "environment/clock-fixed", "Fixed"],
  ["running", "environment/clock-custom", "Custom"],
];

const two = (n: number) => String(n).padStart(2, "0");

/** The local date of a time as "YYYY-MM-DD". */
export function dateText(timeMs: number): string {
  const at = new Date(timeMs);
  return `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
}

/** The local time of day of a time as "HH:MM:SS". */
export function timeText(timeMs: number): string {
  const at = new Date(timeMs);
  return `${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}`;
}

/** The time moved to the local date "YYYY-MM-DD", keeping its time of day; none for a text that names no date. */
export function withDate(timeMs: number, text: string): number | undefined {
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text);
  if (match === null) return undefined;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const at = new Date(timeMs);
  at.setFullYear(year, month - 1, day);
  return at.getFullYear() === year && at.getMonth() === month - 1 && at.getDate() === day ? at.getTime() : undefined;
}

/** The time moved to the local time of day "H:MM" or "H:MM:SS" on its date; none for a text that names no time. */
export function withTime(timeMs: number, text: string): number | undefined {
  const match = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/.exec(text);
  if (match === null) return undefined;
  const [hours, minutes, seconds] = [Number(match[1]), Number(match[2]), Number(match[3] ?? 0)];
  if (hours > 23 || minutes > 59 || seconds > 59) return undefined;
  const at = new Date(timeMs);
  at.setHours(hours, minutes, seconds, 0);
  return at.getTime();
}

export interface ClockRowParts {
  clock: SimulationClock;
  /** The clock changed: redraw, and show it in the clock display. */
  changed(): void;
  /** Writes the clock as it is now into the plan as its start (one step of the history). */
  storeAsStart(): void;
  /** Puts the clock back to the plan's stored start. */
  backToStart(): void;
}

export function clockRows(rows: EnvironmentRows, parts: ClockRowParts): HTMLElement[] {
  const { clock } = parts;
  const live = { keepsPlan: true, follows: true };
  const setTime = (time: number | undefined): boolean => {
    if (time === undefined) return false;
    clock.setTime(time);
    parts.changed();
    rows.follow();
    return true;
  };
  return [
    rows.choice("environment/clock", "Clock", CLOCK_CHOICES, () => clock.mode, (mode) => {
      clock.setMode(mode);
      parts.changed();
      rows.follow();
    }, live),
    rows.text("environment/date", "Date", () => dateText(clock.time()), (text) => setTime(withDate(clock.time(), text)), { ...live, placeholder: "YYYY-MM-DD" }),
    rows.text("environment/time", "Time", () => timeText(clock.time()), (text) => setTime(withTime(clock.time(), text)), live),
    rows.check("environment/follow-simulation", "Environment follows the simulation time", () => clock.running, (on) => {
      if (on) clock.start();
      else clock.stop();
      parts.changed();
      rows.follow();
    }, live),
    rows.button("environment/store-start", "Store the clock as it is now as the start", () => parts.storeAsStart()),
    rows.button("environment/back-to-start", "Clock back to the start", () => {
      parts.backToStart();
      parts.changed();
      rows.follow();
    }),
  ];
}
