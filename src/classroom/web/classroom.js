// The classroom page: joins the teacher's market over a WebSocket, shows the dashboard as the
// window draws it and, for a student with a sector, that sector's controls. Every text from the
// program is put in with textContent; nothing here is trusted by the program, which checks all.
"use strict";

// A gauge is 200 pixels wide in the window, its bar at most 150 of them.
const GAUGE_WIDTH = 200;
// In the window a number stands in its bar, 1 pixel in, unless the bar is shorter than the
// number's width less this; then it stands just after the bar.
const NUMBER_FIT_MARGIN = 3;
const RECONNECT_MS = 2000;
// Close codes after which the page does not come back by itself.
const FINAL_CLOSES = new Map([
  [4001, "The teacher removed you from the class."],
  [4002, "You joined from another page."],
  [4003, "The join code is wrong."],
  [4004, "Not now: try again later."],
  [4005, "Too many messages: the connection was closed."],
  [4006, "The join took too long."],
]);

const page = {
  socket: null,
  joined: false,
  name: "",
  role: "watcher",
  frozen: false,
  controls: [],
  panels: [],
  gaugeViews: [],
  trendUrl: null,
  nextId: 1,
};

function $(id) { return document.getElementById(id); }

function say(text) { $("message").textContent = text; }

function send(message) {
  if (page.socket && page.socket.readyState === WebSocket.OPEN) {
    page.socket.send(JSON.stringify(message));
  }
}

function socketAddress() {
  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  return scheme + "//" + location.host + "/ws";
}

function connect(code) {
  const socket = new WebSocket(socketAddress());
  page.socket = socket;
  socket.addEventListener("open", () => {
    const join = { kind: "join", code: code, name: page.name, role: $("role").value };
    const token = sessionStorage.getItem("mirl.token");
    if (token) join.token = token;
    send(join);
  });
  socket.addEventListener("message", (event) => {
    let message;
    try { message = JSON.parse(event.data); } catch (e) { return; }
    if (message && typeof message.kind === "string") onMessage(message);
  });
  socket.addEventListener("close", (event) => {
    if (page.socket !== socket) return;
    page.socket = null;
    const final = FINAL_CLOSES.get(event.code);
    if (final !== undefined) {
      say(final);
      if (event.code === 4001 || event.code === 4003) sessionStorage.removeItem("mirl.token");
      showJoin();
      return;
    }
    if (page.joined) {
      say("Connection lost: joining again…");
      setTimeout(() => connect(code), RECONNECT_MS);
    } else {
      showJoin();
    }
  });
}

function showJoin() {
  page.joined = false;
  $("join").hidden = false;
  $("market").hidden = true;
}

function onMessage(message) {
  switch (message.kind) {
    case "welcome": return onWelcome(message);
    case "state": return onState(message);
    case "you": return onYou(message);
    case "trend": return onTrend(message);
    case "applied": return onApplied(message);
    case "refused": return onRefused(message);
    default: return undefined;
  }
}

function onWelcome(message) {
  page.joined = true;
  sessionStorage.setItem("mirl.token", String(message.token));
  sessionStorage.setItem("mirl.name", String(message.name));
  page.name = String(message.name);
  page.role = String(message.role);
  page.frozen = Boolean(message.frozen);
  page.controls = Array.isArray(message.controls) ? message.controls : [];
  page.panels = Array.isArray(message.panels) ? message.panels : [];
  forgetTrend();
  $("join").hidden = true;
  $("market").hidden = false;
  say("");
  buildPanels();
  buildControls();
}

function roleLabel(role) {
  const option = Array.from($("role").options).find((o) => o.value === role);
  return option ? option.textContent : role;
}

// An arrow button of a control: one step up or down, as the window's arrows make it.
function stepButton(control, up) {
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = up ? "▲" : "▼";
  button.setAttribute("aria-label", up ? "up" : "down");
  button.disabled = page.frozen;
  button.addEventListener("click", () => send({ kind: "step", control: control.name, up: up,
                                                id: page.nextId++ }));
  return button;
}

function buildControls() {
  $("who").textContent = page.name + " (" + roleLabel(page.role) + ")";
  const list = $("controlList");
  list.replaceChildren();
  const mine = page.controls.filter((c) => c.sector === page.role);
  $("controls").hidden = mine.length === 0;
  $("trend").hidden = mine.length === 0;
  $("frozen").hidden = !page.frozen;
  for (const control of mine) {
    const row = document.createElement("div");
    row.className = "control";
    const label = document.createElement("label");
    label.textContent = String(control.caption);
    const input = document.createElement("input");
    input.id = "control-" + String(control.name);
    input.dataset.control = String(control.name);
    input.inputMode = "numeric";
    input.maxLength = Number(control.maxLength) || 32767;
    input.value = String(control.text);
    input.disabled = page.frozen;
    label.htmlFor = input.id;
    input.addEventListener("change", () => {
      send({ kind: "change", control: control.name, text: input.value, leave: true,
             id: page.nextId++ });
    });
    const up = stepButton(control, true);
    const down = stepButton(control, false);
    const range = document.createElement("div");
    range.className = "range";
    range.textContent = String(control.min) + " to " + String(control.max) + ", step " +
      String(control.step);
    row.append(label, input, up, down, range);
    list.append(row);
  }
}

function buildPanels() {
  const panels = $("panels");
  panels.replaceChildren();
  page.gaugeViews = [];
  page.panels.forEach((panel) => {
    const section = document.createElement("section");
    const title = document.createElement("h2");
    title.textContent = String(panel.title);
    section.append(title);
    panels.append(section);
    page.gaugeViews.push({ section: section, rows: [] });
  });
}

// A length in the window's pixels, in per cent of the gauge's width.
function percent(pixels) { return (Number(pixels) / GAUGE_WIDTH) * 100; }

function onState(message) {
  if (!Array.isArray(message.panels)) return;
  const shown = [];
  message.panels.forEach((gauges, p) => {
    const view = page.gaugeViews[p];
    if (!view || !Array.isArray(gauges)) return;
    gauges.forEach((gauge, g) => {
      let row = view.rows[g];
      if (!row) {
        row = makeGaugeRow(view.section);
        view.rows[g] = row;
      }
      row.caption.textContent = String(gauge.caption);
      row.number.textContent = String(gauge.number);
      row.length = Math.max(0, Number(gauge.length) || 0);
      row.bar.style.width = percent(row.length) + "%";
      row.bar.style.background = /^#[0-9a-f]{6}$/.test(gauge.colour) ? gauge.colour : "#000000";
      if (gauge.marker === null || gauge.marker < 0 || gauge.marker > GAUGE_WIDTH) {
        row.tick.hidden = true;
      } else {
        row.tick.hidden = false;
        row.tick.style.left = percent(gauge.marker) + "%";
      }
      shown.push(row);
    });
  });
  placeNumbers(shown);
  $("status").textContent = String(message.status);
  if (message.texts && typeof message.texts === "object") showTexts(message.texts);
}

// Each number on its own cell, in its bar or after it as the window places it: every width is
// read first, then every number placed, so that the page is laid out once.
function placeNumbers(rows) {
  const widths = rows.map((row) => ({ number: row.number.offsetWidth,
                                      track: row.track.clientWidth }));
  rows.forEach((row, i) => {
    const bar = (widths[i].track * row.length) / GAUGE_WIDTH;
    const inBar = bar >= widths[i].number - NUMBER_FIT_MARGIN;
    row.number.style.left = (inBar ? 1 : bar + 1) + "px";
  });
}

function makeGaugeRow(section) {
  const row = document.createElement("div");
  row.className = "gauge";
  const caption = document.createElement("span");
  const track = document.createElement("div");
  track.className = "track";
  const bar = document.createElement("div");
  bar.className = "bar";
  const tick = document.createElement("div");
  tick.className = "tick";
  const number = document.createElement("span");
  number.className = "number";
  track.append(bar, tick, number);
  row.append(caption, track);
  section.append(row);
  return { caption: caption, track: track, bar: bar, tick: tick, number: number, length: 0 };
}

function showTexts(texts) {
  for (const input of document.querySelectorAll("#controlList input")) {
    const text = texts[input.dataset.control];
    // What the student is typing stays until it is sent.
    if (typeof text === "string" && document.activeElement !== input) input.value = text;
  }
}

// The picture of the sector's trend, drawn by the teacher's program: a PNG file, shown from an
// object URL of its bytes (never as markup), the older picture's URL given back.
function onTrend(message) {
  if (message.sector !== page.role || message.type !== "image/png" ||
      typeof message.image !== "string") return;
  let bytes;
  try {
    const text = atob(message.image);
    bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  } catch (e) {
    return;
  }
  const url = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
  const image = $("trendImage");
  image.width = Number(message.width) || 0;
  image.height = Number(message.height) || 0;
  image.src = url;
  image.hidden = false;
  $("trendWaiting").hidden = true;
  if (page.trendUrl) URL.revokeObjectURL(page.trendUrl);
  page.trendUrl = url;
}

// A new role, or a new join: the picture of the sector before goes.
function forgetTrend() {
  const image = $("trendImage");
  image.hidden = true;
  image.removeAttribute("src");
  $("trendWaiting").hidden = false;
  if (page.trendUrl) URL.revokeObjectURL(page.trendUrl);
  page.trendUrl = null;
}

function onYou(message) {
  const role = String(message.role);
  if (role !== page.role) forgetTrend();
  page.role = role;
  page.frozen = Boolean(message.frozen);
  buildControls();
}

function onApplied(message) {
  const input = $("control-" + String(message.control));
  if (input && document.activeElement !== input) input.value = String(message.text);
  say("");
}

function onRefused(message) {
  say(String(message.message || message.reason) +
      (message.retryAfter ? " (" + String(message.retryAfter) + " s)" : ""));
}

document.addEventListener("DOMContentLoaded", () => {
  const savedName = sessionStorage.getItem("mirl.name");
  if (savedName) $("name").value = savedName;
  $("join").addEventListener("submit", (event) => {
    event.preventDefault();
    page.name = $("name").value.trim();
    say("Joining…");
    connect($("code").value.trim());
  });
});
