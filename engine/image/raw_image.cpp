// raw images
