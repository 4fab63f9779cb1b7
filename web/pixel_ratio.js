// The game's canvas is drawn at the screen's own density up to two device pixels a CSS
// pixel. Phones go to three and more, where each frame would cost the browser more than
// twice the pixels of two for text and shapes that look the same at arm's length. (The
// dots per inch the game is told stay the screen's own: see page::screenDpi.)
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, 2);
  }
});
