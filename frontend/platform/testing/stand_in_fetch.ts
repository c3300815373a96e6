// A fetch for tests against the loopback stand-in of the web service that
// keeps the stand-in's session cookie, as the shell's HTTP transport does.
import type { HostResponse } from "../host_interface";
import type { ServerFetch } from "../server/server_client";

export function cookieFetch(): ServerFetch {
  let cookie = "";
  return async (url, init = {}) => {
    const response = await fetch(url, { method: init.method ?? "GET", headers: { ...init.headers, ...(cookie ? { cookie } : {}) }, ...(init.body === undefined ? {} : { body: init.body as BodyInit }), ...(init.signal ? { signal: init.signal } : {}) });
    const set = response.headers.get("set-cookie");
    if (set) cookie = set.split(";")[0]!;
    return response as unknown as HostResponse;
  };
}
