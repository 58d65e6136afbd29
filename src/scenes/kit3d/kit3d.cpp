// The 3D kit: 3DS reader, keyframer, world, rasterizer and palette compile.
