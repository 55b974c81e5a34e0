// The classroom page: joins the teacher's market over a WebSocket, shows the dashboard as the
// window draws it and, for a student with a sector, that sector's controls. Every text from the
// program is put in with textContent; nothing here is trusted by the program, which checks all.
"use strict";

const TREND_LENGTH = 600; // frames kept for the trend: 25 s at 24 a second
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
  trend: [],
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
  page.trend = [];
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

// A gauge is 200 pixels wide in the window, its bar at most 150: shown here in per cent of that.
function percent(pixels) { return (Number(pixels) / 200) * 100; }

function onState(message) {
  if (!Array.isArray(message.panels)) return;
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
      const length = Math.max(0, Number(gauge.length) || 0);
      row.bar.style.width = percent(length) + "%";
      row.bar.style.background = /^#[0-9a-f]{6}$/.test(gauge.colour) ? gauge.colour : "#000000";
      if (gauge.marker === null || gauge.marker < 0 || gauge.marker > 200) {
        row.tick.hidden = true;
      } else {
        row.tick.hidden = false;
        row.tick.style.left = percent(gauge.marker) + "%";
      }
    });
  });
  $("status").textContent = String(message.status);
  if (message.texts && typeof message.texts === "object") showTexts(message.texts);
  keepTrend(message.panels);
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
  return { caption: caption, bar: bar, tick: tick, number: number };
}

function showTexts(texts) {
  for (const input of document.querySelectorAll("#controlList input")) {
    const text = texts[input.dataset.control];
    // What the student is typing stays until it is sent.
    if (typeof text === "string" && document.activeElement !== input) input.value = text;
  }
}

function keepTrend(panels) {
  const index = page.panels.findIndex((panel) => panel.sector === page.role);
  if (index < 0 || !Array.isArray(panels[index])) return;
  page.trend.push(panels[index].map((g) => ({ length: Number(g.length) || 0, colour: g.colour })));
  if (page.trend.length > TREND_LENGTH) page.trend.shift();
  drawTrend();
}

function drawTrend() {
  const canvas = $("trendCanvas");
  const context = canvas.getContext("2d");
  context.clearRect(0, 0, canvas.width, canvas.height);
  if (page.trend.length < 2) return;
  const lines = page.trend[page.trend.length - 1].length;
  const y = (length) => canvas.height - 5 - (Math.min(Math.max(length, 0), 150) / 150) *
    (canvas.height - 10);
  for (let line = 0; line < lines; ++line) {
    context.beginPath();
    page.trend.forEach((sample, i) => {
      const x = (i / (TREND_LENGTH - 1)) * canvas.width;
      const value = sample[line] ? sample[line].length : 0;
      if (i === 0) context.moveTo(x, y(value)); else context.lineTo(x, y(value));
    });
    const colour = page.trend[page.trend.length - 1][line].colour;
    context.strokeStyle = /^#[0-9a-f]{6}$/.test(colour) ? colour : "#000000";
    context.lineWidth = 2;
    context.stroke();
  }
}

function onYou(message) {
  page.role = String(message.role);
  page.frozen = Boolean(message.frozen);
  page.trend = [];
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
