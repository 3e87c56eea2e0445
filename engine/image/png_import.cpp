// png import
