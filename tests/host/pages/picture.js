// Board pictures: the page draws the interface's board and piece images (BQ.boardUrl, BQ.pieces) into a
// canvas and saves the PNG through board_image_save twice, then the bare board under an unsafe name, then
// something that is not a PNG. The test compares the saved files pixel by pixel.
(async () => {
  const load = (url) =>
    new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = () => reject(new Error(`image did not load: ${url}`));
      img.src = url;
    });
  const pngBase64 = async (canvas) => {
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary);
  };
  const save = (fileName, data) => outcome(ipc().invoke('board_image_save', { fileName, pngBase64: data }));
  // The board images' grid, in image pixels; the picture is drawn at half size.
  const scale = 0.5;
  const grid = { x0: 70.14, x1: 976.71, y0: 71.82, y1: 1112.18 };
  const width = Math.round(1044 * scale);
  const height = Math.round(1181 * scale);
  const piece = Math.round(((grid.x1 - grid.x0) / 8) * 1.12 * scale);

  await runChecks([
    ['picture', async () => {
      const board = await load(BQ.boardUrl);
      const images = await Promise.all(BQ.pieces.map((p) => load(p.url)));
      const draw = (withPieces) => {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const g = canvas.getContext('2d');
        g.drawImage(board, 0, 0, width, height);
        const rects = [];
        if (withPieces) {
          BQ.pieces.forEach((p, i) => {
            const cx = (grid.x0 + ((grid.x1 - grid.x0) * p.col) / 8) * scale;
            const cy = (grid.y0 + ((grid.y1 - grid.y0) * p.row) / 9) * scale;
            const r = { x: Math.round(cx - piece / 2), y: Math.round(cy - piece / 2), w: piece, h: piece };
            g.drawImage(images[i], r.x, r.y, r.w, r.h);
            rects.push(r);
          });
        }
        return { canvas, rects };
      };
      const full = draw(true);
      const bare = draw(false);
      const png = await pngBase64(full.canvas);
      return {
        width,
        height,
        rects: full.rects,
        first: await save('Ván cờ – e2e.png', png),
        second: await save('Ván cờ – e2e.png', png),
        bare: await save('../../bare board', await pngBase64(bare.canvas)),
        not_png: await save('x.png', btoa('GIF89a, not a PNG')),
      };
    }],
  ]);
  report({ type: 'quit' });
})();
