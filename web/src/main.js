// SPDX-License-Identifier: GPL-3.0-or-later
// The page: a board on which a person plays Velmarch or analyses with it.
// The engine runs in a Web Worker (velmarch.js) and speaks UCI; chess.js
// keeps the game (legal moves, SAN, the game's end, PGN) and chessground
// draws the board.
import { Chessground } from 'chessground';
import { Chess, validateFen } from 'chess.js';

const $ = (id) => document.getElementById(id);
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const COLOUR_NAME = { w: 'White', b: 'Black' };

// --- The engine -----------------------------------------------------------

// One search at a time. A search that is no longer wanted (the position
// changed, or another search was asked for) is stopped and its answer
// ignored; the next one starts when that answer has come.
class Engine {
  constructor(url) {
    this.worker = new Worker(url);
    this.current = null;  // { kind, fen, onBest, ignore }
    this.next = null;
    this.worker.onmessage = (event) => this.line(String(event.data));
    this.worker.onerror = () => showEngineState('The engine could not be started in this browser.');
    this.readyResolve = null;
    this.ready = new Promise((resolve) => (this.readyResolve = resolve));
    this.send('uci');
  }

  send(line) {
    this.worker.postMessage(line);
  }

  line(text) {
    if (text === 'uciok') {
      this.send('isready');
    } else if (text === 'readyok' && this.readyResolve) {
      this.readyResolve();
      this.readyResolve = null;
    } else if (text.startsWith('info ')) {
      const search = this.current;
      if (search && !search.ignore) {
        if (text.startsWith('info string') && text.includes('unchanged')) search.refused = text.slice(12);
        else showThinking(search, text);
      }
    } else if (text.startsWith('bestmove')) {
      const search = this.current;
      this.current = null;
      if (search && !search.ignore) search.onBest(text.split(/\s+/)[1], search);
      if (this.next) {
        const next = this.next;
        this.next = null;
        this.start(next);
      }
    }
  }

  // search: { kind, fen, moves (UCI), go (the rest of the go line), onBest }
  search(search) {
    if (this.current) {
      this.cancel();
      this.next = search;
    } else {
      this.start(search);
    }
  }

  start(search) {
    this.current = search;
    const moves = search.moves.length ? ' moves ' + search.moves.join(' ') : '';
    this.send(search.startFen === START_FEN ? 'position startpos' + moves : `position fen ${search.startFen}${moves}`);
    this.send('go ' + search.go);
  }

  // Stops the running search and drops its answer (and any search waiting).
  cancel() {
    this.next = null;
    if (this.current && !this.current.ignore) {
      this.current.ignore = true;
      this.send('stop');
    }
  }

  // Stops the running search and keeps its answer.
  stop() {
    if (this.current && !this.current.ignore) this.send('stop');
  }

  get busy() {
    return this.current !== null && !this.current.ignore;
  }
}

// --- State ------------------------------------------------------------------

let startFen = START_FEN;
let game = new Chess();
let humanColour = 'w';
let orientation = 'white';
let engineLoaded = false;
let lastMove = null;
let result = null;           // text of the game's end, or null while it goes on
let analysing = false;
let pendingPromotion = null; // { from, to } while the dialog is open
const clock = { on: false, ms: { w: 0, b: 0 }, incrementMs: 0, since: 0, timer: 0 };

// ?engine=asyncify or ?engine=jspi picks the engine's build (velmarch.js
// picks the best one the browser runs).
const engineBuild = new URLSearchParams(location.search).get('engine');
const engine = new Engine(/^(asyncify|jspi)$/.test(engineBuild || '') ? `velmarch.js?${engineBuild}` : 'velmarch.js');

const board = Chessground($('board'), {
  fen: START_FEN,
  orientation,
  coordinates: true,
  movable: { free: false, showDests: true, events: { after: onBoardMove } },
  premovable: { enabled: false },
  draggable: { enabled: true, showGhost: true },
  highlight: { lastMove: true, check: true },
  animation: { enabled: true, duration: 120 },
});

function mode() {
  return $('mode').value;
}

// A map of each square with legal moves to their destinations, for the board.
function legalDests() {
  const dests = new Map();
  for (const m of game.moves({ verbose: true })) {
    if (!dests.has(m.from)) dests.set(m.from, []);
    dests.get(m.from).push(m.to);
  }
  return dests;
}

function turnColour() {
  return game.turn() === 'w' ? 'white' : 'black';
}

// Who may move pieces on the board now.
function movableColour() {
  if (result || pendingPromotion) return undefined;
  if (mode() === 'analyse') return 'both';
  if (!engineLoaded) return undefined;
  return game.turn() === humanColour ? turnColour() : undefined;
}

function uciMoves() {
  return game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
}

// --- Drawing ------------------------------------------------------------------

function redraw() {
  const colour = movableColour();
  board.set({
    fen: game.fen(),
    orientation,
    turnColor: turnColour(),
    lastMove: lastMove || undefined,
    check: game.isCheck() ? turnColour() : false,
    movable: { color: colour, dests: colour ? legalDests() : new Map() },
  });
  $('fen-now').textContent = game.fen();
  drawMoves();
  drawStatus();
  document.body.dataset.turn = game.turn();
  document.body.dataset.over = result ? 'yes' : 'no';
  document.body.dataset.plies = String(game.history().length);
}

function drawMoves() {
  const list = $('moves');
  list.textContent = '';
  const history = game.history();
  const firstBlack = game.history({ verbose: true })[0]?.color === 'b';
  let item = null;
  let index = 0;
  if (firstBlack) {
    item = document.createElement('li');
    item.textContent = '… ' + history[0];
    list.append(item);
    index = 1;
  }
  for (; index < history.length; index += 2) {
    item = document.createElement('li');
    item.textContent = history[index] + (history[index + 1] ? ' ' + history[index + 1] : '');
    list.append(item);
  }
  list.scrollTop = list.scrollHeight;
}

function drawStatus() {
  let text;
  if (result) text = result;
  else if (!engineLoaded && mode() === 'play') text = 'Waiting for the engine…';
  else if (mode() === 'analyse') text = `${COLOUR_NAME[game.turn()]} to move (analysis: move either side).`;
  else if (game.turn() === humanColour) text = `Your move (${COLOUR_NAME[humanColour]}).` + (game.isCheck() ? ' Check!' : '');
  else text = 'Velmarch is thinking…';
  $('status').textContent = text;
}

function showEngineState(text) {
  $('engine-state').textContent = text;
}

function formatScore(search, kind, value) {
  // UCI scores are for the side to move; the page shows White's view.
  const sign = search.fen.split(' ')[1] === 'w' ? 1 : -1;
  if (kind === 'mate') {
    const n = value * sign;
    return n > 0 ? `White mates in ${n}` : `Black mates in ${-n}`;
  }
  const pawns = (value * sign) / 100;
  return (pawns > 0 ? '+' : '') + pawns.toFixed(2);
}

// The moves of a UCI line in SAN from the searched position; stops at the
// first that is not legal there.
function pvToSan(fen, pv) {
  const replay = new Chess(fen);
  const sans = [];
  for (const m of pv) {
    try {
      const move = replay.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
      const number = replay.moveNumber() - (move.color === 'b' ? 1 : 0);
      if (move.color === 'w') sans.push(`${number}. ${move.san}`);
      else sans.push(sans.length === 0 ? `${number}… ${move.san}` : move.san);
    } catch {
      break;
    }
  }
  return sans.join(' ');
}

function showThinking(search, text) {
  const words = text.split(/\s+/);
  const field = (name) => {
    const i = words.indexOf(name);
    return i >= 0 ? words[i + 1] : undefined;
  };
  if (field('depth') === undefined || field('nodes') === undefined) return;
  $('think-depth').textContent = field('seldepth') ? `${field('depth')}/${field('seldepth')}` : field('depth');
  const s = words.indexOf('score');
  if (s >= 0) {
    search.score = formatScore(search, words[s + 1], Number(words[s + 2]));
    $('think-score').textContent = search.score;
  }
  $('think-nodes').textContent = Number(field('nodes')).toLocaleString('en');
  $('think-nps').textContent = Number(field('nps') || 0).toLocaleString('en');
  const p = words.indexOf('pv');
  if (p >= 0) $('think-pv').textContent = pvToSan(search.fen, words.slice(p + 1));
}

function clearThinking() {
  for (const id of ['think-depth', 'think-score', 'think-nodes', 'think-nps']) $(id).textContent = '–';
  $('think-pv').textContent = '';
}

// --- The game's end -------------------------------------------------------------

function gameEnd() {
  if (game.isCheckmate()) return `Checkmate: ${COLOUR_NAME[game.turn() === 'w' ? 'b' : 'w']} wins.`;
  if (game.isStalemate()) return 'Stalemate: the game is drawn.';
  if (game.isThreefoldRepetition()) return 'Draw by threefold repetition.';
  if (game.isDrawByFiftyMoves()) return 'Draw by the fifty-move rule.';
  if (game.isInsufficientMaterial()) return 'Draw: neither side can mate.';
  return null;
}

function resultTag() {
  if (!result) return '*';
  if (result.startsWith('Checkmate')) return game.turn() === 'w' ? '0-1' : '1-0';
  if (result.includes('lost on time')) return result.startsWith('White') ? '0-1' : '1-0';
  return '1/2-1/2';
}

// --- Clock ------------------------------------------------------------------------

function clockText(ms) {
  const s = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

function clockNow(colour) {
  const running = clock.on && !result && game.turn() === colour && clock.since > 0;
  return clock.ms[colour] - (running ? performance.now() - clock.since : 0);
}

function drawClocks() {
  $('clocks').hidden = !clock.on;
  if (!clock.on) return;
  $('clock-white').textContent = clockText(clockNow('w'));
  $('clock-black').textContent = clockText(clockNow('b'));
  for (const colour of ['w', 'b']) {
    if (!result && clockNow(colour) <= 0 && game.turn() === colour) {
      clock.ms[colour] = 0;
      endGame(`${COLOUR_NAME[colour]} lost on time.`);
    }
  }
}

function resetClock() {
  clock.on = mode() === 'play' && $('time-mode').value === 'clock';
  const minutes = Math.max(0.5, Number($('clock-minutes').value) || 5);
  clock.ms.w = clock.ms.b = minutes * 60000;
  clock.incrementMs = Math.max(0, Number($('clock-increment').value) || 0) * 1000;
  clock.since = 0;
  clearInterval(clock.timer);
  if (clock.on) clock.timer = setInterval(drawClocks, 200);
  drawClocks();
}

// The side that moved used its time; the other side's starts.
function punchClock(mover) {
  if (!clock.on) return;
  if (clock.since > 0) clock.ms[mover] -= performance.now() - clock.since;
  clock.ms[mover] += clock.incrementMs;
  clock.since = performance.now();
}

// --- Moves ------------------------------------------------------------------------

function endGame(text) {
  result = text;
  engine.cancel();
  setAnalysing(false);
  redraw();
}

// Plays a move (a chess.js move object or SAN); true when it was legal.
function play(move) {
  let made;
  try {
    made = game.move(move);
  } catch {
    return false;
  }
  lastMove = [made.from, made.to];
  punchClock(made.color);
  result = gameEnd();
  $('fen-error').textContent = '';
  afterChange();
  return true;
}

function onBoardMove(from, to) {
  const piece = game.get(from);
  if (piece && piece.type === 'p' && (to[1] === '8' || to[1] === '1')) {
    pendingPromotion = { from, to };
    $('promotion').hidden = false;
    redraw();
    $('promotion').querySelector('button').focus();
    return;
  }
  if (!play({ from, to })) redraw();
}

$('promotion').addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (!button || !pendingPromotion) return;
  const { from, to } = pendingPromotion;
  pendingPromotion = null;
  $('promotion').hidden = true;
  if (!button.dataset.piece || !play({ from, to, promotion: button.dataset.piece })) redraw();
});

$('move-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const input = $('move-input');
  const text = input.value.trim();
  if (!text) return;
  if (!movableColour()) {
    $('status').textContent = 'It is not your move.';
    return;
  }
  const coordinate = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/i.exec(text);
  const ok = coordinate
    ? play({ from: coordinate[1].toLowerCase(), to: coordinate[2].toLowerCase(), promotion: coordinate[3]?.toLowerCase() })
    : play(text);
  if (ok) input.value = '';
  else $('status').textContent = `"${text}" is not a legal move here.`;
});

// After every change of the position: the board, and the engine's turn or
// the analysis.
function afterChange() {
  redraw();
  if (result) return;
  if (analysing) startAnalysis();
  else if (mode() === 'play' && game.turn() !== humanColour) engineMove();
}

function goLimits() {
  const depth = Number($('depth').value);
  const depthPart = depth > 0 ? ` depth ${depth}` : '';
  if (clock.on) {
    const w = Math.max(1, Math.round(clockNow('w')));
    const b = Math.max(1, Math.round(clockNow('b')));
    return `wtime ${w} btime ${b} winc ${clock.incrementMs} binc ${clock.incrementMs}${depthPart}`;
  }
  const seconds = Math.min(600, Math.max(0.1, Number($('move-time').value) || 1));
  return `movetime ${Math.round(seconds * 1000)}${depthPart}`;
}

function engineMove() {
  if (!engineLoaded) return;
  if (clock.on && clock.since === 0) clock.since = performance.now();
  const fen = game.fen();
  engine.search({
    kind: 'play',
    fen,
    startFen,
    moves: uciMoves(),
    go: goLimits(),
    onBest: (best, search) => {
      if (game.fen() !== fen || result) return;
      if (search.refused) {
        $('fen-error').textContent = 'The engine refused this position: ' + search.refused;
        return;
      }
      if (!best || best === '0000' || !play({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] })) {
        $('status').textContent = `Velmarch answered ${best}, which is not a legal move here.`;
      }
    },
  });
  redraw();
}

// --- Analysis -------------------------------------------------------------------------

function setAnalysing(on) {
  analysing = on;
  $('analyse-start').disabled = on;
  $('analyse-stop').disabled = !on;
  document.body.dataset.analysing = on ? 'yes' : 'no';
}

function startAnalysis() {
  if (result) return;
  setAnalysing(true);
  $('analysis-best').textContent = 'Analysing…';
  const fen = game.fen();
  engine.search({
    kind: 'analyse',
    fen,
    startFen,
    moves: uciMoves(),
    go: 'infinite',
    onBest: (best, search) => {
      if (game.fen() !== fen) return;
      setAnalysing(false);
      const san = pvToSan(fen, [best]);
      $('analysis-best').textContent = san ? `Best move: ${san}${search.score ? ` (${search.score})` : ''}` : 'No move.';
    },
  });
}

$('analyse-start').addEventListener('click', () => {
  if (!engineLoaded || analysing) return;
  if (mode() === 'play' && engine.busy) engine.cancel();
  startAnalysis();
});

$('analyse-stop').addEventListener('click', () => {
  if (!analysing) return;
  engine.stop();
  $('analyse-stop').disabled = true;
});

// --- Controls ----------------------------------------------------------------------------

function newGame(fen = START_FEN) {
  engine.cancel();
  setAnalysing(false);
  startFen = fen;
  game = new Chess(fen);
  lastMove = null;
  result = gameEnd();
  pendingPromotion = null;
  $('promotion').hidden = true;
  $('analysis-best').textContent = '';
  engine.send('ucinewgame');
  clearThinking();
  resetClock();
  afterChange();
}

$('new-game').addEventListener('click', () => newGame());

$('take-back').addEventListener('click', () => {
  engine.cancel();
  const wasAnalysing = analysing;
  setAnalysing(false);
  if (game.history().length === 0) return;
  game.undo();
  // Against the engine, back to the person's own move.
  if (mode() === 'play' && game.turn() !== humanColour && game.history().length > 0) game.undo();
  const history = game.history({ verbose: true });
  lastMove = history.length ? [history.at(-1).from, history.at(-1).to] : null;
  result = gameEnd();
  clearThinking();
  if (wasAnalysing) analysing = true;
  afterChange();
});

$('flip').addEventListener('click', () => {
  orientation = orientation === 'white' ? 'black' : 'white';
  redraw();
});

$('colour').addEventListener('change', () => {
  humanColour = $('colour').value;
  orientation = humanColour === 'w' ? 'white' : 'black';
  if (mode() === 'play') {
    engine.cancel();
    afterChange();
  }
});

$('mode').addEventListener('change', () => {
  engine.cancel();
  setAnalysing(false);
  $('analysis-best').textContent = '';
  resetClock();
  afterChange();
});

$('time-mode').addEventListener('change', () => {
  const clockMode = $('time-mode').value === 'clock';
  $('clock-row').hidden = !clockMode;
  $('move-time-row').hidden = clockMode;
  resetClock();
});

// A FEN the page can play from: chess.js's rules, and the side not to move
// may not stand in check.
function checkFen(fen) {
  const { ok, error } = validateFen(fen);
  if (!ok) return error;
  const fields = fen.split(/\s+/);
  fields[1] = fields[1] === 'w' ? 'b' : 'w';
  fields[3] = '-';
  try {
    if (new Chess(fields.join(' ')).isCheck()) return 'the side not to move is in check.';
  } catch {
    return 'the position cannot be set up.';
  }
  return null;
}

$('fen-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const fen = $('fen-input').value.trim().replace(/\s+/g, ' ');
  const error = fen ? checkFen(fen) : 'the field is empty.';
  if (error) {
    $('fen-error').textContent = `Bad FEN: ${error.replace(/^Invalid FEN: /, '')} The game is unchanged.`;
    return;
  }
  $('fen-error').textContent = '';
  newGame(new Chess(fen).fen());
});

function pgnText() {
  game.setHeader('Event', mode() === 'analyse' ? 'Analysis' : 'Game against Velmarch');
  game.setHeader('Site', 'Velmarch in the browser');
  game.setHeader('Date', new Date().toISOString().slice(0, 10).replaceAll('-', '.'));
  const engineColour = humanColour === 'w' ? 'b' : 'w';
  game.setHeader('White', mode() === 'play' && engineColour === 'w' ? 'Velmarch' : 'Player');
  game.setHeader('Black', mode() === 'play' && engineColour === 'b' ? 'Velmarch' : 'Player');
  game.setHeader('Result', resultTag());
  if (startFen !== START_FEN) {
    game.setHeader('SetUp', '1');
    game.setHeader('FEN', startFen);
  }
  const text = game.pgn();
  return /(1-0|0-1|1\/2-1\/2|\*)\s*$/.test(text) ? text : `${text} ${resultTag()}`;
}

$('pgn-export').addEventListener('click', () => {
  $('pgn').value = pgnText();
});

$('pgn-copy').addEventListener('click', async () => {
  $('pgn').value = pgnText();
  try {
    await navigator.clipboard.writeText($('pgn').value);
    $('status').textContent = 'The PGN was copied.';
  } catch {
    $('pgn').select();
    $('status').textContent = 'Select the PGN below and copy it (the browser refused the clipboard).';
  }
});

// --- Start --------------------------------------------------------------------------------

// Settings from the address, e.g. index.html?colour=b&movetime=1&depth=4,
// or ?mode=analyse&fen=... (and engine, above)
function applyAddress() {
  const params = new URLSearchParams(location.search);
  const pick = (id, value) => {
    if (value !== null && [...$(id).options].some((o) => o.value === value)) $(id).value = value;
  };
  pick('colour', params.get('colour'));
  pick('mode', params.get('mode'));
  pick('depth', params.get('depth'));
  if (params.get('movetime')) $('move-time').value = params.get('movetime');
  humanColour = $('colour').value;
  orientation = humanColour === 'w' ? 'white' : 'black';
  const fen = params.get('fen');
  if (fen && !checkFen(fen)) {
    startFen = new Chess(fen).fen();
    game = new Chess(startFen);
    result = gameEnd();
  }
}

applyAddress();

window.addEventListener('resize', () => board.redrawAll());

engine.ready.then(() => {
  engineLoaded = true;
  showEngineState('Velmarch is ready.');
  document.body.dataset.engine = 'ready';
  afterChange();
});

resetClock();
redraw();
